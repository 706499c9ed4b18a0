#pragma once
// Shared helpers of the shell tests. Every test process gets its own data and runtime
// folders (set before main), so no test touches the user's real files.

#include "ide/shell/App.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace ZavikBasic::Ide::Testing {

// The one application object of the test process (offscreen), made on first use.
App& TestApp();

// A fresh empty folder, removed with its contents at the end of its scope.
class TempFolder {
public:
    TempFolder();
    QString Path() const { return m_dir.path(); }
    QString File(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_dir;
};

// Sets an environment variable for its scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value);
    ~ScopedEnv();

private:
    QByteArray m_name;
    QByteArray m_old;
    bool m_hadOld;
};

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

// The environment for a started IDE or helper: the given data and runtime folders,
// offscreen, and no desktop bus (so the credential store answers at once).
QProcessEnvironment ChildEnvironment(const QString& dataFolder, const QString& runtimeFolder);

// The uid and gid of "nobody", when this process may switch to them (it runs as root).
bool CanSwitchToNobody();
void SwitchToNobody();  // in a forked child only

}  // namespace ZavikBasic::Ide::Testing
