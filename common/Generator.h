#pragma once
// A single-pass lazy sequence produced by a coroutine. Exceptions thrown by the producer
// surface from the step that asked for the next value; destroying the generator
// abandons the producer and runs its destructors.

#include <coroutine>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

namespace ZavikBasic {

template <typename T>
class Generator {
public:
    struct promise_type {
        std::optional<T> value;
        std::exception_ptr error;

        Generator get_return_object() { return Generator(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        // Yield named values (co_yield std::move(local)): g++ 12 mis-destroys temporaries
        // built inside a co_yield expression.
        std::suspend_always yield_value(T&& v) {
            value.emplace(std::move(v));
            return {};
        }
        std::suspend_always yield_value(const T& v) {
            value.emplace(v);
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Generator(Generator&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Generator& operator=(Generator&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Generator() {
        if (m_handle) m_handle.destroy();
    }

    // Advances to the next value; false at the end. Rethrows the producer's error.
    bool Next() {
        if (!m_handle || m_handle.done()) return false;
        m_handle.promise().value.reset();
        m_handle.resume();
        if (m_handle.promise().error) {
            auto error = std::exchange(m_handle.promise().error, nullptr);
            std::rethrow_exception(error);
        }
        return !m_handle.done();
    }
    T& Current() { return *m_handle.promise().value; }

    class iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(Generator* g) : m_gen(g) { advance(); }
        T& operator*() const { return m_gen->Current(); }
        iterator& operator++() {
            advance();
            return *this;
        }
        void operator++(int) { advance(); }
        bool operator==(std::default_sentinel_t) const { return !m_gen; }

    private:
        void advance() {
            if (!m_gen->Next()) m_gen = nullptr;
        }
        Generator* m_gen = nullptr;
    };
    iterator begin() { return iterator(this); }
    std::default_sentinel_t end() { return {}; }

private:
    explicit Generator(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    std::coroutine_handle<promise_type> m_handle;
};

}  // namespace ZavikBasic
