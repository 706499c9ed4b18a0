#pragma once
// Cooperative cancellation shared by background work: a source hands out tokens, and
// cancelling the source (or renewing it for the next request) cancels every token taken
// before. Tokens are cheap copies that may be read and waited on from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace ZavikBasic {

namespace Detail {
struct CancellationState;
}

class CancellationToken;

// Keeps one callback registered on a token; destroying it unregisters a callback that has
// not started yet, so an owner can drop it before the objects the callback captures go.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration();

    void Reset();

private:
    friend class CancellationToken;
    CancellationRegistration(std::shared_ptr<Detail::CancellationState> state, std::uint64_t id);
    std::shared_ptr<Detail::CancellationState> m_state;
    std::uint64_t m_id = 0;
};

class CancellationToken {
public:
    // A token that is never cancelled.
    CancellationToken() = default;

    bool CanBeCanceled() const { return m_state != nullptr; }
    bool IsCancellationRequested() const;
    // Throws OperationCanceledException when cancelled.
    void ThrowIfCancellationRequested() const;
    // Blocks until cancelled or until the time has passed; true when cancelled.
    bool WaitForCancellation(std::chrono::milliseconds timeout) const;
    // Runs the callback once on cancellation, on the cancelling thread; at once (on this
    // thread) when the token is already cancelled.
    [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;

private:
    friend class CancellationSource;
    CancellationToken(std::shared_ptr<Detail::CancellationState> state, std::uint64_t generation)
        : m_state(std::move(state)), m_generation(generation) {}
    std::shared_ptr<Detail::CancellationState> m_state;
    std::uint64_t m_generation = 0;
};

class CancellationSource {
public:
    CancellationSource();

    // A token of the current generation.
    CancellationToken Token() const;
    // Cancels every token handed out so far.
    void Cancel();
    // Cancels every token handed out so far and starts a new generation: for "each new
    // request cancels the previous one".
    CancellationToken Renew();
    bool IsCancellationRequested() const;

private:
    std::shared_ptr<Detail::CancellationState> m_state;
};

}  // namespace ZavikBasic
