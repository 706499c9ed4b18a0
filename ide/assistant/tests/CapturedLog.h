#pragma once
// Collects every Qt log message while alive, so tests can prove a secret never reached
// the log.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace ZavikBasic::Ide::Assistant::Testing {

class CapturedLog {
public:
    CapturedLog() {
        Lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            std::lock_guard lock(Mutex());
            Lines().append(text);
        });
    }
    ~CapturedLog() { qInstallMessageHandler(m_previous); }

    QStringList Messages() const {
        std::lock_guard lock(Mutex());
        return Lines();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    QtMessageHandler m_previous = nullptr;
};

// The command lines of every process this user can read, joined by spaces.
inline QStringList ProcessArguments() {
    QStringList commandLines;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (file.open(QIODevice::ReadOnly)) commandLines.append(QString::fromUtf8(file.readAll().replace('\0', ' ')));
    }
    return commandLines;
}

}  // namespace ZavikBasic::Ide::Assistant::Testing
