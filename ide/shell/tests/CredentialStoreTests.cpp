#include "ShellTestSupport.h"
#include "ide/shell/CredentialStore.h"
#include "common/Errors.h"

#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// Without a desktop credential store (this test process has no session bus) the account
// is not remembered, and it is never written anywhere else in its place.
TEST(KeychainCredentialStoreTest, WithoutAStoreTheAccountIsNotKeptAnywhere) {
    TestApp();
    TempFolder home;
    ScopedEnv homeEnv("HOME", home.Path());
    ScopedEnv configEnv("XDG_CONFIG_HOME", home.File(QStringLiteral(".config")));

    KeychainCredentialStore store;
    EXPECT_THROW(store.WriteAccount({QStringLiteral("gho_never-in-a-file"), QStringLiteral("octocat")}), IOException);
    EXPECT_EQ(store.ReadAccount(), std::nullopt);

    QDirIterator files(home.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

TEST(InMemoryCredentialStoreTest, KeepsOneAccountUntilRemoved) {
    InMemoryCredentialStore store;
    EXPECT_EQ(store.ReadAccount(), std::nullopt);
    store.WriteAccount({QStringLiteral("t1"), std::nullopt});
    store.WriteAccount({QStringLiteral("t2"), QStringLiteral("me")});
    EXPECT_EQ(store.ReadAccount(), (StoredAccount{QStringLiteral("t2"), QStringLiteral("me")}));
    store.RemoveAccount();
    EXPECT_EQ(store.ReadAccount(), std::nullopt);
}

}  // namespace
