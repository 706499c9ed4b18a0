#pragma once
// Continuations that a window, panel or workspace owns, written as
//     future.then(UiThread(), WhileAlive(this, f))
// in place of future.then(this, f). Qt 6.4's then(context, f) reads the context on the
// thread that finishes the future, so a window destroyed on the UI thread at that moment is
// used after it is gone, and it asserts in debug builds when the context goes first. Here
// Qt's context is the application, which outlives every worker, and the owner is looked at
// on the UI thread only: once it is gone, f never runs and the chain ends with
// OperationCanceledException.

#include "common/Errors.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

namespace ZavikBasic::Ide {

// The context that delivers continuations on the UI thread.
inline QObject* UiThread() { return QCoreApplication::instance(); }

namespace Detail {

// The wrapper takes f's own parameters, so then() passes it what it would pass f.
template <class F, class R, class... Args>
auto WhileAlive(QPointer<QObject> owner, F f, R (F::*)(Args...) const) {
    return [owner, f = std::move(f)](Args... args) -> R {
        if (!owner) throw OperationCanceledException(QStringLiteral("The owner of this work has closed."));
        return f(std::forward<Args>(args)...);
    };
}

template <class F, class R, class... Args>
auto WhileAlive(QPointer<QObject> owner, F f, R (F::*)(Args...)) {
    return [owner, f = std::move(f)](Args... args) mutable -> R {
        if (!owner) throw OperationCanceledException(QStringLiteral("The owner of this work has closed."));
        return f(std::forward<Args>(args)...);
    };
}

}  // namespace Detail

// f, run only while the owner exists; call it on the owner's thread.
template <class F>
auto WhileAlive(QObject* owner, F f) {
    return Detail::WhileAlive(QPointer<QObject>(owner), std::move(f), &F::operator());
}

}  // namespace ZavikBasic::Ide
