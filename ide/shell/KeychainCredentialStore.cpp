/*
 * Keeps the account in the system credential store through QtKeychain, as one JSON entry holding
 * Token and Login under a fixed service name and key. Each method starts a keychain job and blocks
 * on it in Run, which spins a local event loop until the job finishes or a ten-second time-out
 * passes. A read that fails or finds no token gives none, while a failed write or removal throws
 * IOException with the store's reason.
 */
#include "CredentialStore.h"

#include "common/Errors.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <nlohmann/json.hpp>
#include <qt6keychain/keychain.h>

namespace ZavikBasic::Ide {

namespace {

const QString ServiceName = QStringLiteral("ZavikBasic IDE");
const QString EntryKey = QStringLiteral("AssistantAccount");
// A store that never answers must not hang the IDE.
constexpr int JobTimeoutMs = 10000;

struct JobOutcome {
    bool Finished = false;
    QKeychain::Error Error = QKeychain::OtherError;
    QString ErrorText;
    QString Text;
};

// Runs one job to its end in a local event loop. The job deletes itself when it ends,
// also after a time-out.
JobOutcome Run(QKeychain::Job* job) {
    JobOutcome outcome;
    // Without an application object no event loop can run, so the job is deleted unstarted and the
    // outcome stays unfinished.
    if (!QCoreApplication::instance()) {
        delete job;
        outcome.ErrorText = QStringLiteral("No application is running.");
        return outcome;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // never keep the secret in a plain settings file
    job->setKey(EntryKey);
    QEventLoop loop;
    // The lambda captures outcome and loop by reference. Both live until Run returns, and the
    // connection belongs to loop, so it ends with it.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job* finished) {
        outcome.Finished = true;
        outcome.Error = finished->error();
        outcome.ErrorText = finished->errorString();
        // Only a read job carries text; write and delete jobs leave Text empty.
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) outcome.Text = read->textData();
        loop.quit();
    });
    // The timer belongs to the loop, so it is cancelled when Run returns.
    QTimer::singleShot(JobTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // The job may already have finished inside start(), so the loop is entered only when it has
    // not.
    if (!outcome.Finished) loop.exec();
    // A timed-out job is left to finish and delete itself later. Its finished signal then no
    // longer reaches the destroyed loop.
    if (!outcome.Finished) outcome.ErrorText = QStringLiteral("The credential store did not answer.");
    return outcome;
}

std::optional<QString> OptionalString(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    // A missing key, JSON null or any other non-string value counts as absent.
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

std::optional<StoredAccount> KeychainCredentialStore::ReadAccount() {
    const JobOutcome outcome = Run(new QKeychain::ReadPasswordJob(ServiceName));
    if (!outcome.Finished || outcome.Error != QKeychain::NoError) return std::nullopt;
    // Parsing runs without exceptions, so text that is not JSON becomes a discarded value and
    // fails is_object.
    const nlohmann::json entry = nlohmann::json::parse(outcome.Text.toStdString(), nullptr, false);
    if (!entry.is_object()) return std::nullopt;
    StoredAccount account{OptionalString(entry, "Token"), OptionalString(entry, "Login")};
    // An entry without a token counts as no account, even when it has a login.
    if (!account.Token) return std::nullopt;
    return account;
}

void KeychainCredentialStore::WriteAccount(const StoredAccount& account) {
    nlohmann::json entry = nlohmann::json::object();
    // Absent fields are written as JSON null, which OptionalString reads back as absent.
    entry["Token"] = account.Token ? nlohmann::json(account.Token->toStdString()) : nlohmann::json(nullptr);
    entry["Login"] = account.Login ? nlohmann::json(account.Login->toStdString()) : nlohmann::json(nullptr);
    auto* job = new QKeychain::WritePasswordJob(ServiceName);
    job->setTextData(QString::fromStdString(entry.dump()));
    const JobOutcome outcome = Run(job);
    if (!outcome.Finished || outcome.Error != QKeychain::NoError) {
        throw IOException(QStringLiteral("The credential store refused the account: ") + outcome.ErrorText);
    }
}

void KeychainCredentialStore::RemoveAccount() {
    const JobOutcome outcome = Run(new QKeychain::DeletePasswordJob(ServiceName));
    // A missing entry counts as removed, so removing the account twice does not throw.
    if (outcome.Finished && (outcome.Error == QKeychain::NoError || outcome.Error == QKeychain::EntryNotFound)) return;
    throw IOException(QStringLiteral("The credential store could not remove the account: ") + outcome.ErrorText);
}

}  // namespace ZavikBasic::Ide
