#pragma once
// Where the signed-in assistant account (access token and login) is kept between runs:
// the platform's credential store, never a plain file. Where no store is available the
// account is simply not remembered.

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace ZavikBasic::Ide {

struct StoredAccount {
    std::optional<QString> Token;
    std::optional<QString> Login;
    friend bool operator==(const StoredAccount&, const StoredAccount&) = default;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The account of the IDE's one entry; none when there is no entry or no store.
    virtual std::optional<StoredAccount> ReadAccount() = 0;
    // Replaces the entry. Raises IOException when the store refuses or is missing.
    virtual void WriteAccount(const StoredAccount& account) = 0;
    // Removes the entry if there is one. Raises IOException when the store fails.
    virtual void RemoveAccount() = 0;
};

// The desktop's Secret Service (through QtKeychain). Needs a running QCoreApplication.
class KeychainCredentialStore final : public CredentialStore {
public:
    std::optional<StoredAccount> ReadAccount() override;
    void WriteAccount(const StoredAccount& account) override;
    void RemoveAccount() override;
};

// Kept in memory only; for tests.
class InMemoryCredentialStore final : public CredentialStore {
public:
    std::optional<StoredAccount> ReadAccount() override;
    void WriteAccount(const StoredAccount& account) override;
    void RemoveAccount() override;

    // Makes every later call fail as an unavailable store does.
    void SetUnavailable(bool unavailable);

private:
    std::mutex m_mutex;
    std::optional<StoredAccount> m_account;
    bool m_unavailable = false;
};

}  // namespace ZavikBasic::Ide
