#pragma once
// One file that the agent changed, with its text from before the first change, so the
// change can be undone.

#include <QString>

#include <optional>

namespace ZavikBasic::Ide::Assistant {

struct AgentUndoEntry {
    QString Path;
    // Absent when the agent created the file.
    std::optional<QString> OriginalContent;

    bool operator==(const AgentUndoEntry&) const = default;
    QString ToString() const {
        return QStringLiteral("AgentUndoEntry { Path = ") + Path + QStringLiteral(", OriginalContent = ") +
               OriginalContent.value_or(QString()) + QStringLiteral(" }");
    }
};

}  // namespace ZavikBasic::Ide::Assistant
