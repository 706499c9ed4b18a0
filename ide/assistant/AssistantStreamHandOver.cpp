/*
 * Collects streamed updates under one mutex between provider threads and the UI thread. Begin and
 * End bracket a streaming message, and both drop leftovers. Queue adds reply text, keeps the
 * latest status and says when a flush must be posted. TakePending hands over and empties what was
 * gathered. m_isFlushPosted keeps at most one flush posted at a time.
 */
#include "AssistantStreamHandOver.h"

namespace ZavikBasic::Ide::Assistant {

void AssistantStreamHandOver::Begin() {
    std::lock_guard lock(m_lock);
    m_pendingText.clear();
    m_pendingStatus.reset();
    m_isFlushPosted = false;
    m_isStreaming = true;
}

void AssistantStreamHandOver::End() {
    std::lock_guard lock(m_lock);
    m_isStreaming = false;
    m_pendingText.clear();
    m_pendingStatus.reset();
    m_isFlushPosted = false;
}

bool AssistantStreamHandOver::Queue(const AssistantStreamUpdate& update) {
    std::lock_guard lock(m_lock);
    if (!m_isStreaming) return false;
    if (update.Kind == AssistantStreamUpdateKind::ContentDelta) {
        m_pendingText += update.Text;
    } else {
        // Every kind other than ContentDelta, FileChanged included, overwrites the status with its
        // text, so statuses not yet flushed are replaced.
        m_pendingStatus = update.Text;
    }
    // While a flush is posted, further updates only add to the pending data until TakePending
    // clears the mark.
    if (m_isFlushPosted) return false;
    m_isFlushPosted = true;
    return true;
}

std::optional<AssistantStreamHandOver::Pending> AssistantStreamHandOver::TakePending() {
    std::lock_guard lock(m_lock);
    // The mark is cleared before the streaming check, so the next Queue posts a fresh flush even
    // after a flush that found nothing.
    m_isFlushPosted = false;
    if (!m_isStreaming) return std::nullopt;
    // The members are moved out and then cleared, leaving them in a known empty state.
    Pending pending{std::move(m_pendingText), std::move(m_pendingStatus)};
    m_pendingText.clear();
    m_pendingStatus.reset();
    return pending;
}

}  // namespace ZavikBasic::Ide::Assistant
