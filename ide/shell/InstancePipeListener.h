#pragma once
// The listening end of the single-instance pipe: a user-only local socket that takes the
// messages of later launches and reports the paths of each good one. A peer of another
// user, a message above the size limit and a client that does not finish within the
// read time-out are dropped; a malformed message is ignored. Clients are served side by
// side, so one slow client never holds up the next launch.

#include <QObject>
#include <QString>
#include <QStringList>
#include <unordered_map>

class QLocalServer;
class QLocalSocket;

namespace ZavikBasic::Ide {

class InstancePipeListener : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int ReadTimeoutMs = 5000;
        qsizetype MaxMessageBytes = 1024 * 1024;
        int RetryDelayMs = 1000;  // before listening again after a failure
    };

    explicit InstancePipeListener(QString serverPath, QObject* parent = nullptr);
    InstancePipeListener(QString serverPath, Limits limits, QObject* parent = nullptr);
    ~InstancePipeListener() override;

    // Starts listening (replacing a stale socket file, which only the holder of the
    // instance lock may do). On failure it tries again after RetryDelayMs; the result
    // says whether this first attempt succeeded.
    bool Listen();

Q_SIGNALS:
    // One message with at least one path.
    void PathsReceived(const QStringList& paths);

private:
    void AcceptPending();
    void Receive(QLocalSocket* socket);
    void Finish(QLocalSocket* socket);
    void Drop(QLocalSocket* socket);

    QString m_serverPath;
    Limits m_limits;
    QLocalServer* m_server = nullptr;
    std::unordered_map<QLocalSocket*, QByteArray> m_buffers;
};

}  // namespace ZavikBasic::Ide
