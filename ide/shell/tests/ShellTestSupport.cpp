/*
 * Gives each test process private data and runtime folders and an offscreen, bus-less environment
 * before main runs. It also holds the helpers the shell tests share: one lazily made App,
 * self-removing folders, scoped environment variables, whole-file reading and writing, a
 * child-process environment, and a switch to the nobody account. ProcessFolders and
 * ChildEnvironment set the same four variables, so a started IDE is isolated the same way as the
 * tests themselves.
 */
#include "ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace ZavikBasic::Ide::Testing {

namespace {

// Runs before main: private folders for this test process.
struct ProcessFolders {
    QTemporaryDir root;
    ProcessFolders() {
        QDir(root.path()).mkpath(QStringLiteral("data"));
        QDir(root.path()).mkpath(QStringLiteral("runtime"));
        // Owner-only access (0700), which the XDG base directory rules ask of a runtime folder.
        QFile::setPermissions(root.path() + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/data")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path() + QStringLiteral("/runtime")));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }
};
const ProcessFolders s_processFolders;

}  // namespace

App& TestApp() {
    // Static so that argc and argv stay valid for as long as the App that was given them.
    static int argc = 1;
    static char name[] = "ide_shell_tests";
    static char* argv[] = {name, nullptr};
    static App* app = new App(argc, argv);  // lives until the process ends
    return *app;
}

TempFolder::TempFolder() { m_dir.setAutoRemove(true); }

ScopedEnv::ScopedEnv(const char* name, const QString& value)
    : m_name(name), m_old(qgetenv(name)), m_hadOld(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv() {
    if (m_hadOld) {
        qputenv(m_name.constData(), m_old);
    } else {
        qunsetenv(m_name.constData());
    }
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    // Missing parent folders are made first; a failed open writes nothing and reports nothing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

QProcessEnvironment ChildEnvironment(const QString& dataFolder, const QString& runtimeFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    return environment;
}

bool CanSwitchToNobody() { return ::geteuid() == 0 && ::getpwnam("nobody") != nullptr; }

void SwitchToNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    // The group is set before the user, because a process that has dropped root can no longer
    // change its group. Any failure ends the child with code 90 through _exit, which also skips
    // static destructors such as the one that removes the parent's folders.
    if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(90);
}

}  // namespace ZavikBasic::Ide::Testing
