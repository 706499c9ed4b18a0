#pragma once
// Program entry's single-instance hand-over. A launch that names files first offers them
// to a running instance of the same installation and ends when that succeeds; otherwise
// it tries to take the instance mutex. Only the holder of the mutex listens for the
// files of later launches, so a launch without files while an instance runs becomes an
// independent instance.
//
// The mutex and the pipe are named from the instance id, a hash of the installation
// folder; here they are a lock file and a user-only local socket in the per-user runtime
// folder.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace ZavikBasic::Ide {

class SingleInstanceLaunchCoordinator {
public:
    SingleInstanceLaunchCoordinator() = delete;

    static constexpr int ForwardTimeoutMs = 200;

    static QString InstanceId();  // of this installation, computed on first use
    static QString MutexName();   // "Local\ZavikBasic.IDE." + id
    static QString PipeName();    // "ZavikBasic.IDE." + id

    // The full paths of the files named at launch; empty until the launch decision ran.
    static QStringList LaunchPaths();

    // True when this process took the instance mutex.
    static bool HoldsInstanceMutex();

    // The launch decision: true when the files went to a running instance and the
    // process must end; false when it goes on to start the IDE.
    static bool TryForwardLaunchToExistingInstanceOrInitialize(const QStringList& args);

    // In the holder of the mutex, once: listens on a worker thread and hands each
    // message's paths to the window on the UI thread (restored, shown and activated
    // first), through openFiles. Raises ArgumentNullException for a null window.
    static void StartListening(QWidget* mainWindow, std::function<void(const QStringList&)> openFiles);

    // Sends one message to the instance of this installation; false on any failure.
    static bool TryForwardToExistingInstance(const QStringList& paths);

    // Every non-blank argument is a file: made a full path (a relative one against
    // currentDirectory, the process's current folder when empty); duplicates dropped,
    // the first kept.
    static QStringList ResolveLaunchPaths(const QStringList& args, const QString& currentDirectory = QString());

    // 16 lower-case hex digits: FNV-1a 64 over the UTF-16 units of the upper-cased folder
    // (trailing "/" removed).
    static QString CreateInstanceId();
    static QString CreateInstanceId(const QString& applicationFolder);

    // Where the platform keeps the named objects.
    static QString PipePath(const QString& pipeName);
    static QString LockPath(const QString& mutexName);
};

}  // namespace ZavikBasic::Ide
