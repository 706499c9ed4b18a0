/*
 * Keeps one account in memory behind a mutex, with a switch that makes the store act as
 * unavailable. While it is set, reads give none and writes and removals throw IOException.
 */
#include "CredentialStore.h"

#include "common/Errors.h"

namespace ZavikBasic::Ide {

std::optional<StoredAccount> InMemoryCredentialStore::ReadAccount() {
    const std::lock_guard lock(m_mutex);
    // The stored account survives while the store is unavailable and is returned again once the
    // switch is cleared.
    if (m_unavailable) return std::nullopt;
    return m_account;
}

void InMemoryCredentialStore::WriteAccount(const StoredAccount& account) {
    const std::lock_guard lock(m_mutex);
    if (m_unavailable) throw IOException(QStringLiteral("No credential store is available."));
    m_account = account;
}

void InMemoryCredentialStore::RemoveAccount() {
    const std::lock_guard lock(m_mutex);
    if (m_unavailable) throw IOException(QStringLiteral("No credential store is available."));
    m_account.reset();
}

void InMemoryCredentialStore::SetUnavailable(bool unavailable) {
    const std::lock_guard lock(m_mutex);
    m_unavailable = unavailable;
}

}  // namespace ZavikBasic::Ide
