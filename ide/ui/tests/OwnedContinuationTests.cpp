// Continuations that a window, panel or workspace owns: they run on the UI thread while the
// owner exists and are skipped once it is gone, also when the owner goes while a worker is
// handing the result over, and work finished meanwhile is not lost.
#include "ide/ui/DocumentWorkspace.h"
#include "ide/ui/MainWindow.h"
#include "ide/ui/OwnedContinuation.h"
#include "ide/ui/WorkerTask.h"
#include "UiTestSupport.h"

#include <QFile>
#include <QPromise>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

constexpr int Patience = 20000;  // ms: generous on a loaded machine

// A capture that stops the worker in the middle of handing a continuation to the UI thread:
// the second move on a worker thread, which comes after Qt has read the context there.
struct HandOverGate {
    // The state is shared by every copy of the gate. Armed is set only after the continuation is
    // attached, so moves made while setting it up are not counted.
    struct State {
        std::atomic<bool> Armed = false;
        std::atomic<int> WorkerMoves = 0;
        std::promise<void> Entered;
        std::shared_future<void> Release;
    };
    explicit HandOverGate(std::shared_ptr<State> state) : Gate(std::move(state)) {}
    // Every copy or move of the capture calls Pass, so the gate sees each time Qt relocates the
    // continuation.
    HandOverGate(const HandOverGate& other) : Gate(other.Gate) { Pass(); }
    HandOverGate(HandOverGate&& other) noexcept : Gate(other.Gate) { Pass(); }
    // Does nothing on the UI thread or while disarmed. On the second worker-thread move it signals
    // Entered and blocks until Release is set; later moves pass straight through.
    void Pass() {
        if (!Gate->Armed || QThread::currentThread() == QCoreApplication::instance()->thread()) return;
        if (++Gate->WorkerMoves != 2) return;
        Gate->Entered.set_value();
        Gate->Release.wait();
    }
    std::shared_ptr<State> Gate;
};

TEST(OwnedContinuation, RunsOnTheUiThreadWithTheResultWhileTheOwnerLives) {
    TestApp();
    // The owner lives on the test's thread, which is the UI thread that UiThread() targets, so
    // ranOn is expected to equal the current thread.
    QObject owner;
    QThread* ranOn = nullptr;
    QFuture<int> doubled =
        RunOnWorker<int>([] { return 21; }).then(UiThread(), WhileAlive(&owner, [&](WorkerResult<int> result) {
                                                     ranOn = QThread::currentThread();
                                                     return *result.Value * 2;
                                                 }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return doubled.isFinished(); }, Patience));
    EXPECT_EQ(doubled.result(), 42);
    EXPECT_EQ(ranOn, QThread::currentThread());
}

TEST(OwnedContinuation, AnOwnerDestroyedWhileAWorkerHandsOverTheResultIsNeverUsed) {
    TestApp();
    auto* owner = new QObject;
    auto gate = std::make_shared<HandOverGate::State>();
    std::promise<void> release;
    gate->Release = release.get_future().share();
    QPromise<int> source;
    source.start();
    bool ran = false;
    // The gate is captured by value inside the owned continuation, so Qt's internal moves of that
    // callable pass through Pass.
    QFuture<void> handled =
        source.future().then(UiThread(), WhileAlive(owner, [&ran, keep = HandOverGate(gate)](int) { ran = true; }));
    gate->Armed = true;
    std::atomic<bool> finished = false;
    std::thread worker([&] {
        source.addResult(1);
        source.finish();
        finished = true;
    });
    std::future<void> entered = gate->Entered.get_future();
    // The loop ends either when the worker is parked in the gate or when it has finished without
    // reaching it, so the test cannot hang waiting for Entered.
    while (!finished && entered.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {}
    // The owner is deleted while the worker is blocked after Qt has read the target context, so
    // the continuation is already on its way to the UI thread.
    delete owner;  // the window closes on the UI thread meanwhile
    release.set_value();
    worker.join();

    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.isFinished(); }, Patience));
    EXPECT_FALSE(ran);
    // A skipped continuation leaves its future cancelled, and waitForFinished reports that as
    // OperationCanceledException.
    EXPECT_THROW(handled.waitForFinished(), OperationCanceledException);
}

TEST(OwnedContinuation, FailuresReachAContinuationThatTakesTheFuture) {
    TestApp();
    QObject owner;
    QPromise<int> failing;
    failing.start();
    QString seen;
    // A continuation that takes the whole QFuture still runs when the source fails;
    // waitForFinished then rethrows the stored std::runtime_error.
    QFuture<void> handled = failing.future().then(UiThread(), WhileAlive(&owner, [&](QFuture<int> done) {
                                                      try {
                                                          done.waitForFinished();
                                                      } catch (const std::runtime_error& e) {
                                                          seen = QString::fromUtf8(e.what());
                                                      }
                                                  }));
    std::thread([&] {
        failing.setException(std::make_exception_ptr(std::runtime_error("disk full")));
        failing.finish();
    }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.isFinished(); }, Patience));
    EXPECT_EQ(seen, QStringLiteral("disk full"));
}

class WindowClosedWithWorkInFlightTest : public UiTest {};

TEST_F(WindowClosedWithWorkInFlightTest, ASaveStillWritesItsFileAndReportsNothing) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.zb"));
    auto window = std::make_unique<MainWindow>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The flag sits in a shared_ptr copied into the writer, so it stays valid for the worker after
    // the window and its workspace are destroyed.
    auto writing = std::make_shared<std::atomic<bool>>(false);
    // The writer blocks until released, so the window can be destroyed while the save is still
    // inside the write; once released it writes through WriteDocumentFile.
    window->Documents().SetFileWriter([writing, released](const QString& to, const TextWithLineEndings& text) {
        *writing = true;
        released.wait();
        WriteDocumentFile(to, text);
    });
    const auto document = window->CreateDocumentTab(QStringLiteral("kept.zb"), path, QStringLiteral("Print 1\n"));
    QFuture<bool> saved = window->SaveDocumentAsync(document);
    // The test waits until the writer has actually started, so the reset below happens in the
    // middle of the write rather than before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return writing->load(); }, Patience));

    window.reset();
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, Patience));
    EXPECT_THROW(saved.waitForFinished(), OperationCanceledException);  // nobody is left to report to
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Print 1\n"));
}

}  // namespace
