#pragma once
// Building blocks of asynchronous work: run a function on the thread pool as a future that
// carries its result or its exception unchanged, ready-made futures, and posting a
// function to the thread of a Qt object (the UI thread for windows).

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace ZavikBasic::Async {

// Runs work on the pool. Unlike QtConcurrent::run, an exception of any type reaches the
// future's reader as itself (result() and waitForFinished() rethrow it).
template <typename F>
auto Run(F work, QThreadPool* pool = QThreadPool::globalInstance()) -> QFuture<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    pool->start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

template <typename T>
QFuture<std::decay_t<T>> Ready(T&& value) {
    QPromise<std::decay_t<T>> promise;
    promise.start();
    promise.addResult(std::forward<T>(value));
    promise.finish();
    return promise.future();
}

inline QFuture<void> Ready() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

template <typename T>
QFuture<T> Failed(std::exception_ptr error) {
    QPromise<T> promise;
    promise.start();
    promise.setException(std::move(error));
    promise.finish();
    return promise.future();
}

// Queues work to run on the thread of context; dropped when context is destroyed first.
template <typename F>
void Post(QObject* context, F work) {
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace ZavikBasic::Async
