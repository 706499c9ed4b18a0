/*
 * Implements generation-based cancellation. One shared state, guarded by its mutex, holds the
 * current generation, the highest cancelled generation and the pending callbacks keyed by id. Each
 * token carries the generation that was current when it was taken, and it counts as cancelled once
 * cancelledThrough reaches that generation, so cancelling never touches tokens themselves. Renew
 * cancels the current generation and then advances it, so tokens taken afterwards start
 * uncancelled. Pending callbacks are removed and run by the cancelling thread outside the lock,
 * and a registration erases its entry by id when reset or destroyed.
 */
#include "Cancellation.h"

#include "Errors.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace ZavikBasic {

namespace Detail {

// A pending callback, tagged with the generation of the token it was registered on.
struct CancellationCallback {
    std::uint64_t generation;
    std::function<void()> callback;
};

struct CancellationState {
    std::mutex mutex;
    std::condition_variable cancelled;
    std::uint64_t currentGeneration = 1;
    // Every generation up to and including this one is cancelled.
    std::uint64_t cancelledThrough = 0;
    // Ids start at 1, so 0, the id of an empty or moved-from registration, never names a stored
    // callback.
    std::uint64_t nextCallbackId = 1;
    std::map<std::uint64_t, CancellationCallback> callbacks;

    // Cancels the current generation; callbacks run after the lock is left.
    void CancelCurrent(std::unique_lock<std::mutex>& lock) {
        cancelledThrough = currentGeneration;
        std::vector<std::function<void()>> due;
        for (auto it = callbacks.begin(); it != callbacks.end();) {
            // Every callback of a generation up to the cancelled one is due, and each is removed
            // before it runs, so it runs once.
            if (it->second.generation <= cancelledThrough) {
                due.push_back(std::move(it->second.callback));
                it = callbacks.erase(it);
            } else {
                ++it;
            }
        }
        // Unlocking before the callbacks run lets a callback use Register, Reset or Cancel on this
        // state without deadlocking on the non-recursive mutex; the lock is retaken so the
        // caller's unique_lock still owns it.
        lock.unlock();
        cancelled.notify_all();
        for (auto& callback : due) callback();
        lock.lock();
    }
};

}  // namespace Detail

CancellationRegistration::CancellationRegistration(std::shared_ptr<Detail::CancellationState> state, std::uint64_t id)
    : m_state(std::move(state)), m_id(id) {}

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : m_state(std::move(other.m_state)), m_id(other.m_id) {
    // The moved-from object keeps a null state and id 0, so its Reset erases nothing.
    other.m_id = 0;
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        // Drops this registration's own callback before taking over the other's.
        Reset();
        m_state = std::move(other.m_state);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

CancellationRegistration::~CancellationRegistration() { Reset(); }

void CancellationRegistration::Reset() {
    if (m_state) {
        // Erasing an id that has already fired, or was never stored, leaves the map unchanged.
        std::lock_guard lock(m_state->mutex);
        m_state->callbacks.erase(m_id);
    }
    m_state.reset();
    m_id = 0;
}

bool CancellationToken::IsCancellationRequested() const {
    if (!m_state) return false;
    std::lock_guard lock(m_state->mutex);
    // A token of generation g is cancelled once Cancel or Renew has run while g or a later
    // generation was current.
    return m_state->cancelledThrough >= m_generation;
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
}

bool CancellationToken::WaitForCancellation(std::chrono::milliseconds timeout) const {
    if (!m_state) {
        // Nothing can wake a token without a source: the wait is a plain sleep.
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock lock(mutex);
        // The predicate never holds, so spurious wakeups are waited out and the call always lasts
        // the whole timeout.
        never.wait_for(lock, timeout, [] { return false; });
        return false;
    }
    std::unique_lock lock(m_state->mutex);
    // With a predicate, wait_for returns true when CancelCurrent's notify_all finds the token
    // cancelled, and false on timeout.
    return m_state->cancelled.wait_for(lock, timeout, [&] { return m_state->cancelledThrough >= m_generation; });
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    // A default token or an empty function gets an empty registration, and the callback never
    // runs.
    if (!m_state || !callback) return {};
    std::unique_lock lock(m_state->mutex);
    // Already cancelled: the callback runs at once outside the lock, and nothing is stored.
    if (m_state->cancelledThrough >= m_generation) {
        lock.unlock();
        callback();
        return {};
    }
    std::uint64_t id = m_state->nextCallbackId++;
    m_state->callbacks.emplace(id, Detail::CancellationCallback{m_generation, std::move(callback)});
    return CancellationRegistration(m_state, id);
}

CancellationSource::CancellationSource() : m_state(std::make_shared<Detail::CancellationState>()) {}

CancellationToken CancellationSource::Token() const {
    std::lock_guard lock(m_state->mutex);
    return CancellationToken(m_state, m_state->currentGeneration);
}

void CancellationSource::Cancel() {
    std::unique_lock lock(m_state->mutex);
    m_state->CancelCurrent(lock);
}

// Example: with generation 1 current, Renew sets cancelledThrough to 1 and returns a token of
// generation 2, which is uncancelled while every token of generation 1 is cancelled.
CancellationToken CancellationSource::Renew() {
    std::unique_lock lock(m_state->mutex);
    m_state->CancelCurrent(lock);
    ++m_state->currentGeneration;
    return CancellationToken(m_state, m_state->currentGeneration);
}

bool CancellationSource::IsCancellationRequested() const {
    std::lock_guard lock(m_state->mutex);
    // This is true after Cancel and false again right after Renew, since the new current
    // generation exceeds cancelledThrough.
    return m_state->cancelledThrough >= m_state->currentGeneration;
}

}  // namespace ZavikBasic
