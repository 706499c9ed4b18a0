/*
 * Checks the cancellation types and the Async helpers only through their public calls. A source
 * cancels every token taken from it so far, and Renew cancels the current generation and starts a
 * new one. A default token never cancels, and a callback runs once for the generation it was
 * registered on. A wait returns early when another thread cancels, and Async futures carry both
 * values and exceptions of their own type.
 */
#include "common/Async.h"
#include "common/Cancellation.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ZavikBasic {
namespace {

using namespace std::chrono_literals;

TEST(CancellationTests, CancelReachesEveryTokenTakenBefore) {
    CancellationSource source;
    CancellationToken first = source.Token();
    // A copy observes the same cancellation as the token it was copied from.
    CancellationToken copy = first;
    EXPECT_TRUE(first.CanBeCanceled());
    EXPECT_FALSE(first.IsCancellationRequested());
    source.Cancel();
    EXPECT_TRUE(first.IsCancellationRequested());
    EXPECT_TRUE(copy.IsCancellationRequested());
    EXPECT_THROW(copy.ThrowIfCancellationRequested(), OperationCanceledException);
    // A token taken after Cancel is already cancelled: Cancel does not start a new generation,
    // unlike Renew.
    EXPECT_TRUE(source.Token().IsCancellationRequested());
}

TEST(CancellationTests, RenewCancelsThePreviousGenerationOnly) {
    CancellationSource source;
    CancellationToken older = source.Token();
    CancellationToken newer = source.Renew();
    EXPECT_TRUE(older.IsCancellationRequested());
    EXPECT_FALSE(newer.IsCancellationRequested());
    // The source reports the state of its current generation, which Renew has just created
    // uncancelled.
    EXPECT_FALSE(source.IsCancellationRequested());
    source.Renew();
    EXPECT_TRUE(newer.IsCancellationRequested());
}

TEST(CancellationTests, DefaultTokenIsNeverCancelled) {
    CancellationToken none;
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_FALSE(none.IsCancellationRequested());
    EXPECT_FALSE(none.WaitForCancellation(1ms));
    bool ran = false;
    // The registration is kept in a variable so that it lives to the end of the test; with a
    // default token the callback never runs.
    CancellationRegistration registration = none.Register([&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(CancellationTests, CallbacksRunOnceForTheirGenerationAndNotAfterUnregistering) {
    CancellationSource source;
    int first = 0, second = 0, dropped = 0;
    CancellationRegistration a = source.Token().Register([&] { ++first; });
    CancellationRegistration b = source.Token().Register([&] { ++dropped; });
    // Reset unregisters b before any cancellation, so dropped must stay 0.
    b.Reset();
    // Renew cancels the first generation, so a runs here, before c is registered on the new one.
    CancellationToken next = source.Renew();
    CancellationRegistration c = next.Register([&] { ++second; });
    source.Cancel();
    // The second Cancel finds the generation already cancelled, and the counts of 1 show that no
    // callback runs again.
    source.Cancel();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(dropped, 0);
    // Registering on a cancelled token runs at once.
    int late = 0;
    CancellationRegistration d = next.Register([&] { ++late; });
    EXPECT_EQ(late, 1);
}

TEST(CancellationTests, WaitEndsEarlyWhenAnotherThreadCancels) {
    CancellationSource source;
    CancellationToken token = source.Token();
    std::thread canceller([&] {
        std::this_thread::sleep_for(20ms);
        source.Cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(token.WaitForCancellation(60s));
    // The 30 s bound is far below the 60 s timeout, so the check fails only if the wait ignored
    // the cancel; the 20 ms sleep usually lets the wait begin first.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    canceller.join();
    // A fresh source that nobody cancels lets the wait time out and return false.
    EXPECT_FALSE(CancellationSource().Token().WaitForCancellation(1ms));
}

TEST(AsyncTests, RunCarriesResultsAndExceptionsOfAnyType) {
    EXPECT_EQ(Async::Run([] { return 41 + 1; }).result(), 42);
    std::atomic<bool> ran = false;
    Async::Run([&] { ran = true; }).waitForFinished();
    EXPECT_TRUE(ran);
    // The waiter must receive the thrown type itself, with its Path intact, not a generic
    // exception.
    QFuture<int> failed = Async::Run([]() -> int { throw FileNotFoundException(QStringLiteral("/x")); });
    try {
        failed.waitForFinished();
        FAIL() << "no exception";
    } catch (const FileNotFoundException& error) {
        EXPECT_EQ(error.Path(), QStringLiteral("/x"));
    }
    EXPECT_EQ(Async::Ready(QStringLiteral("done")).result(), QStringLiteral("done"));
    EXPECT_THROW(Async::Failed<int>(std::make_exception_ptr(OperationCanceledException())).waitForFinished(),
                 OperationCanceledException);
}

}  // namespace
}  // namespace ZavikBasic
