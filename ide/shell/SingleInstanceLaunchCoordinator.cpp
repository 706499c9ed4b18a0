/*
 * Decides at startup whether this launch hands its files to a running instance, and lets the lock
 * holder receive files from later launches. TryForwardLaunchToExistingInstanceOrInitialize must
 * run first: it fills s_launchPaths and may take the lock. StartListening, called once the window
 * exists, does nothing without that lock. The lock and pipe paths both come from InstanceId, so
 * launches from the same installation folder meet at the same runtime-folder names. The listener
 * runs on its own QThread and its results are queued back to the window's thread.
 */
#include "SingleInstanceLaunchCoordinator.h"

#include "InstanceMessage.h"
#include "InstancePipeListener.h"
#include "InstancePlatform.h"
#include "common/Errors.h"
#include "common/Names.h"
#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <optional>

namespace ZavikBasic::Ide {

namespace {

QStringList s_launchPaths;
std::optional<int> s_instanceMutex;  // the lock's descriptor, held until the process ends
std::atomic<int> s_isListening{0};

// Shared by the mutex and the pipe name, so both differ only in the "Local\" prefix.
QString NamePrefix() { return QStringLiteral("ZavikBasic.IDE."); }

}  // namespace

QString SingleInstanceLaunchCoordinator::InstanceId() {
    // A function-local static, so the hash runs once per process and concurrent first calls get
    // the same value.
    static const QString id = CreateInstanceId();
    return id;
}

QString SingleInstanceLaunchCoordinator::MutexName() { return QStringLiteral("Local\\") + NamePrefix() + InstanceId(); }

QString SingleInstanceLaunchCoordinator::PipeName() { return NamePrefix() + InstanceId(); }

QStringList SingleInstanceLaunchCoordinator::LaunchPaths() { return s_launchPaths; }

bool SingleInstanceLaunchCoordinator::HoldsInstanceMutex() { return s_instanceMutex.has_value(); }

bool SingleInstanceLaunchCoordinator::TryForwardLaunchToExistingInstanceOrInitialize(const QStringList& args) {
    s_launchPaths = ResolveLaunchPaths(args);
    // A launch without files never forwards and goes straight to the lock, so it starts as its own
    // instance.
    if (!s_launchPaths.isEmpty() && TryForwardToExistingInstance(s_launchPaths)) return true;
    // The check keeps a second call from replacing a lock already held; when TryTakeLock gives
    // nothing, HoldsInstanceMutex stays false and StartListening later does nothing.
    if (!s_instanceMutex) s_instanceMutex = InstancePlatform::TryTakeLock(LockPath(MutexName()));
    return false;
}

void SingleInstanceLaunchCoordinator::StartListening(QWidget* mainWindow,
                                                     std::function<void(const QStringList&)> openFiles) {
    if (!mainWindow) throw ArgumentNullException(QStringLiteral("mainWindow"));
    if (!s_instanceMutex) return;
    // exchange makes the check and the mark one step, so only one caller gets past even when calls
    // race.
    if (s_isListening.exchange(1) == 1) return;

    auto* thread = new QThread();
    auto* listener = new InstancePipeListener(PipePath(PipeName()));
    listener->moveToThread(thread);
    // The lambda's context is the listener, which now lives on the worker thread, so Listen runs
    // there once the thread starts.
    QObject::connect(thread, &QThread::started, listener, [listener] { listener->Listen(); });
    QObject::connect(thread, &QThread::finished, listener, &QObject::deleteLater);
    // The context is mainWindow, on the UI thread, so each PathsReceived is queued there and the
    // window may be touched; the connection also ends if the window is destroyed.
    QObject::connect(listener, &InstancePipeListener::PathsReceived, mainWindow,
                     [mainWindow, openFiles = std::move(openFiles)](const QStringList& paths) {
                         // showNormal only for a minimized window, so a maximized one stays
                         // maximized.
                         if (mainWindow->isMinimized()) mainWindow->showNormal();
                         mainWindow->show();
                         mainWindow->raise();
                         mainWindow->activateWindow();
                         openFiles(paths);
                     });
    // The listener lives as long as the application; its thread must end before the
    // application object goes.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, thread, [thread] {
        thread->quit();
        thread->wait();
    });
    thread->start();
}

bool SingleInstanceLaunchCoordinator::TryForwardToExistingInstance(const QStringList& paths) {
    try {
        // Any exception, from serialising or from sending, is turned into false, so the caller
        // falls back to starting the IDE.
        return InstancePlatform::SendMessage(PipePath(PipeName()), InstanceMessage::Serialize(paths), ForwardTimeoutMs);
    } catch (...) {
        return false;
    }
}

QStringList SingleInstanceLaunchCoordinator::ResolveLaunchPaths(const QStringList& args,
                                                                const QString& currentDirectory) {
    QStringList paths;
    for (const QString& argument : args) {
        // Blank arguments such as "  " are skipped rather than turned into the folder's own path.
        if (argument.trimmed().isEmpty()) continue;
        const QString full = Paths::GetFullPath(argument, currentDirectory);
        // Duplicates are judged by Paths::Equal against every path kept so far, so the first
        // spelling of a file wins and the order of the others is kept.
        const bool seen = std::any_of(paths.cbegin(), paths.cend(),
                                      [&full](const QString& path) { return Paths::Equal(path, full); });
        if (!seen) paths << full;
    }
    return paths;
}

QString SingleInstanceLaunchCoordinator::CreateInstanceId() {
    return CreateInstanceId(InstancePlatform::ApplicationFolder());
}

QString SingleInstanceLaunchCoordinator::CreateInstanceId(const QString& applicationFolder) {
    // The path is normalised and trailing slashes removed, so "/opt/zb/" and "/opt/zb" give the
    // same id.
    QString folder = applicationFolder.isEmpty() ? QString() : Paths::GetFullPath(applicationFolder);
    while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    std::uint64_t hash = 14695981039346656037ull;
    for (const QChar unit : folder) {
        // Each UTF-16 unit is upper-cased before it is mixed in, so paths that differ only in case
        // share an id.
        hash ^= UpperUnit(unit.unicode());
        hash *= 1099511628211ull;
    }
    // Field width 16 with '0' fill keeps the id at 16 hex digits even when the hash has leading
    // zeros.
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

QString SingleInstanceLaunchCoordinator::PipePath(const QString& pipeName) {
    // Without a runtime folder there is no pipe (and so no hand-over), never one at "/".
    const QString folder = InstancePlatform::RuntimeFolder();
    // An empty runtime folder gives an empty path instead of "/" plus the name.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + pipeName;
}

QString SingleInstanceLaunchCoordinator::LockPath(const QString& mutexName) {
    QString name = mutexName;
    // "Local\" is 6 characters; "Local\ZavikBasic.IDE.<id>" becomes
    // "<runtime>/ZavikBasic.IDE.<id>.lock".
    if (name.startsWith(QStringLiteral("Local\\"))) name.remove(0, 6);
    const QString folder = InstancePlatform::RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

}  // namespace ZavikBasic::Ide
