#pragma once
// Hands streamed reply updates from the provider's threads to the UI thread: updates are
// gathered under a lock and drawn by one flush at a time, so a fast stream costs one
// control update per flush rather than one per piece.

#include "AgentUndoEntry.h"
#include "AssistantMessages.h"

#include <mutex>

namespace ZavikBasic::Ide::Assistant {

class AssistantStreamHandOver {
public:
    struct Pending {
        QString Text;                   // reply text received since the last flush
        std::optional<QString> Status;  // the latest status since the last flush
    };

    // A streaming message opens: earlier leftovers are dropped.
    void Begin();
    // The streaming message closes: later updates and an already posted flush do nothing.
    void End();
    // Any thread. Gathers a status or reply piece (file changes with a path are the
    // caller's); true when the caller must post a flush, because none is posted yet.
    // Dropped (false) while no streaming message is open.
    bool Queue(const AssistantStreamUpdate& update);
    // UI thread, from the posted flush: takes what was gathered and clears the posted mark;
    // absent while no streaming message is open.
    std::optional<Pending> TakePending();

private:
    std::mutex m_lock;
    QString m_pendingText;
    std::optional<QString> m_pendingStatus;
    bool m_isFlushPosted = false;
    bool m_isStreaming = false;
};

// The assistant state that the main window creates with itself.
struct AssistantWindowState {
    // "auto" is the provider's default model.
    QString SelectedModel = QStringLiteral("auto");
    AssistantStreamHandOver Stream;
    QList<AgentUndoEntry> UndoEntries;
};

}  // namespace ZavikBasic::Ide::Assistant
