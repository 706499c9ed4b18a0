// The coordinator's own state: the launch decision and the listener it starts for the
// window. Each test process has its own runtime folder, so this process is the only
// instance of the test binary's installation.
#include "ShellTestSupport.h"
#include "ide/shell/InstancePlatform.h"
#include "ide/shell/SingleInstanceLaunchCoordinator.h"
#include "common/Errors.h"

#include <QDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;
using Coordinator = SingleInstanceLaunchCoordinator;

namespace {

TEST(LaunchCoordinatorTest, TheInstanceHandsLaterLaunchesToItsWindow) {
    TestApp();
    // No instance runs: nothing is forwarded and this process takes the mutex.
    EXPECT_FALSE(Coordinator::TryForwardLaunchToExistingInstanceOrInitialize({QStringLiteral("mine.zb"), QString()}));
    EXPECT_EQ(Coordinator::LaunchPaths(), QStringList{QDir::current().absoluteFilePath(QStringLiteral("mine.zb"))});
    EXPECT_TRUE(Coordinator::HoldsInstanceMutex());
    EXPECT_FALSE(InstancePlatform::TryTakeLock(Coordinator::LockPath(Coordinator::MutexName())));

    EXPECT_THROW(Coordinator::StartListening(nullptr, [](const QStringList&) {}), ArgumentNullException);

    QWidget window;
    window.showMinimized();
    std::vector<QStringList> opened;
    bool shownWhenOpened = false;
    Coordinator::StartListening(&window, [&](const QStringList& paths) {
        opened.push_back(paths);
        shownWhenOpened = window.isVisible() && !window.isMinimized();
    });
    // A second call starts no second listener.
    Coordinator::StartListening(&window, [](const QStringList&) { ADD_FAILURE() << "second listener"; });

    const QStringList paths{QStringLiteral("/w/a.zb"), QStringLiteral("/w/b.zb")};
    bool forwarded = false;
    for (int attempt = 0; attempt < 100 && !forwarded; ++attempt) {  // the listener starts on its own thread
        forwarded = Coordinator::TryForwardToExistingInstance(paths);
        if (!forwarded) QTest::qWait(50);
    }
    ASSERT_TRUE(forwarded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 10000));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], paths);
    EXPECT_TRUE(shownWhenOpened);
}

}  // namespace
