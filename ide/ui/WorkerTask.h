#pragma once
// Work for a pool thread whose outcome the UI thread continues with: the future never
// fails; a failure of the work arrives as its message.

#include "common/Errors.h"

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

namespace ZavikBasic::Ide {

template <class T>
struct WorkerResult {
    std::optional<T> Value;  // none when the work failed
    QString Error;
};

inline QString ExceptionMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

template <class T>
QFuture<WorkerResult<T>> RunOnWorker(std::function<T()> work) {
    auto promise = std::make_shared<QPromise<WorkerResult<T>>>();
    promise->start();
    QFuture<WorkerResult<T>> future = promise->future();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        WorkerResult<T> result;
        try {
            result.Value = work();
        } catch (...) {
            result.Error = ExceptionMessage(std::current_exception());
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}

}  // namespace ZavikBasic::Ide
