/*
 * Tests UserPreferencesStore against a preferences.json under a temporary XDG data folder, with an
 * in-memory credential store swapped in for each test. Save writes a fixed golden JSON layout and
 * sends the assistant account only to the credential store. Load reads each key by its own type
 * and range rules, falls back to defaults per key or, for a document that does not parse,
 * entirely, and moves any token found in the file into the store. Other tests cover backups of
 * unreadable files, entries that must not be touched, kept permissions and saves killed midway.
 */
#include "ShellTestSupport.h"
#include "ide/shell/UserPreferencesStore.h"
#include "common/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// The exact bytes Save writes for default preferences: keys in a fixed order, a two-space indent,
// null for each unset optional and no final newline.
const char* const DefaultFileText = R"({
  "ToolchainPath": null,
  "SaveOnRun": true,
  "TrimTrailingSpacesOnSave": true,
  "ThemeFlavor": null,
  "EditorFontFamily": null,
  "EditorFontSize": null,
  "ShowLineNumbers": true,
  "ShowScopeGuides": true,
  "ShowRoutineSeparators": true,
  "AutoIndent": true,
  "AutoCloseControlBlocks": true,
  "UseTabs": false,
  "IndentSize": 4,
  "AssistantAgentMode": true,
  "AssistantAllowEdits": true,
  "AssistantAllowCommands": true,
  "AssistantCachedToken": null,
  "AssistantCachedLogin": null
})";

// Every field is set away from its default, so the round trip and the golden text notice any key
// that is lost or swapped.
UserPreferences Customised() {
    UserPreferences p;
    p.ToolchainPath = QStringLiteral("/opt/clang \"14\"");
    p.SaveOnRun = false;
    p.TrimTrailingSpacesOnSave = false;
    p.ThemeFlavor = CatppuccinThemeFlavor::Macchiato;
    p.EditorFontFamily = QStringLiteral("Fira Cödé");
    p.EditorFontSize = 13.5;
    p.ShowLineNumbers = false;
    p.ShowScopeGuides = false;
    p.ShowRoutineSeparators = false;
    p.AutoIndent = false;
    p.AutoCloseControlBlocks = false;
    p.UseTabs = true;
    p.IndentSize = 2;
    p.AssistantAgentMode = false;
    p.AssistantAllowEdits = false;
    p.AssistantAllowCommands = false;
    p.AssistantCachedToken = QStringLiteral("gho_secret-token-123");
    p.AssistantCachedLogin = QStringLiteral("octocat");
    return p;
}

// Token and login stay null here even though the record sets them, because Save sends them only to
// the credential store.
const char* const CustomisedFileText = R"({
  "ToolchainPath": "/opt/clang \"14\"",
  "SaveOnRun": false,
  "TrimTrailingSpacesOnSave": false,
  "ThemeFlavor": "Macchiato",
  "EditorFontFamily": "Fira Cödé",
  "EditorFontSize": 13.5,
  "ShowLineNumbers": false,
  "ShowScopeGuides": false,
  "ShowRoutineSeparators": false,
  "AutoIndent": false,
  "AutoCloseControlBlocks": false,
  "UseTabs": true,
  "IndentSize": 2,
  "AssistantAgentMode": false,
  "AssistantAllowEdits": false,
  "AssistantAllowCommands": false,
  "AssistantCachedToken": null,
  "AssistantCachedLogin": null
})";

class PreferencesFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh in-memory store, so an account saved by one test does not appear
        // in the next; TearDown clears it.
        m_store = std::make_shared<InMemoryCredentialStore>();
        UserPreferencesStore::SetCredentialStore(m_store);
    }
    void TearDown() override { UserPreferencesStore::SetCredentialStore(nullptr); }

    QString FilePath() const { return UserPreferencesStore::PreferencesFilePath(); }
    void WriteFile(const QByteArray& text) { WriteAll(FilePath(), text); }

    TempFolder m_data;
    // m_env is initialised from m_data's path, so m_data must stay declared before it; pointing
    // XDG_DATA_HOME at the temporary folder keeps every test away from the user's own file.
    ScopedEnv m_env{"XDG_DATA_HOME", m_data.Path()};
    std::shared_ptr<InMemoryCredentialStore> m_store;
};

TEST_F(PreferencesFileTest, LivesInTheDataFolder) {
    EXPECT_EQ(UserPreferencesStore::PreferencesFilePath(),
              m_data.Path() + QStringLiteral("/ZavikBasic/preferences.json"));
}

TEST_F(PreferencesFileTest, SaveWritesTheGoldenTexts) {
    UserPreferencesStore::Save(UserPreferences());
    EXPECT_EQ(ReadAll(FilePath()), QByteArray(DefaultFileText));

    UserPreferencesStore::Save(Customised());
    EXPECT_EQ(ReadAll(FilePath()), QByteArray(CustomisedFileText));
    // The account went to the credential store only.
    EXPECT_EQ(m_store->ReadAccount(),
              (StoredAccount{QStringLiteral("gho_secret-token-123"), QStringLiteral("octocat")}));
}

TEST_F(PreferencesFileTest, FontSizesAreWrittenInTheirShortestForm) {
    struct Case {
        std::optional<double> size;
        const char* text;
    };
    // A whole value drops its fraction, 0.1 keeps its shortest decimal form, and NaN is written as
    // null just like an unset size.
    const Case cases[] = {{14.0, "\"EditorFontSize\": 14,"},
                          {13.5, "\"EditorFontSize\": 13.5,"},
                          {0.1, "\"EditorFontSize\": 0.1,"},
                          {std::nan(""), "\"EditorFontSize\": null,"},
                          {std::nullopt, "\"EditorFontSize\": null,"}};
    for (const Case& c : cases) {
        UserPreferences p;
        p.EditorFontSize = c.size;
        EXPECT_TRUE(UserPreferencesStore::Serialize(p).contains(c.text)) << c.text;
    }
}

TEST_F(PreferencesFileTest, SaveAndLoadRoundTrip) {
    UserPreferencesStore::Save(Customised());
    EXPECT_EQ(UserPreferencesStore::Load(), Customised());
}

TEST_F(PreferencesFileTest, NoFileGivesTheDefaultsAndCreatesNothing) {
    EXPECT_EQ(UserPreferencesStore::Load(), UserPreferences());
    EXPECT_FALSE(QFileInfo::exists(FilePath()));
}

// Each case: the file's text and what the loaded record must show.
struct LoadCase {
    const char* name;
    QByteArray text;
    // Applied to a default record to build the expected result, so a case lists only the fields it
    // changes.
    std::function<void(UserPreferences&)> expected;  // changes from the defaults
};

TEST_F(PreferencesFileTest, LoadReadsEachKeyByItsRule) {
    using P = UserPreferences;
    // Builders for the expected-change callbacks; nothing leaves the whole record at its defaults.
    const auto flavor = [](std::optional<CatppuccinThemeFlavor> f) { return [f](P& p) { p.ThemeFlavor = f; }; };
    const auto indent = [](int size) { return [size](P& p) { p.IndentSize = size; }; };
    const auto nothing = [](P&) {};
    // -1e400 and a 1 followed by 400 zeros are too big for a double; those two keys fall back
    // while UseTabs and the string "1e400" are still read, so one bad number does not discard the
    // document.
    const std::string hugeNumbers = R"({"EditorFontSize": -1e400, "IndentSize": 1)" + std::string(400, '0') +
                                    R"(, "UseTabs": true, "ToolchainPath": "1e400"})";
    // Across these cases, IndentSize is taken only as a JSON integer from 1 to 16, so 8.0, 2.5 and
    // "8" are refused. The flavour is text matched without case, or the text of an in-range enum
    // value, but never a JSON number. Switches take only true or false. Key names match with case,
    // and a repeated key keeps its last value even when that value has the wrong type. A comment,
    // a trailing comma, two documents, an empty file or invalid UTF-8 give full defaults, while a
    // UTF-8 byte-order mark is accepted.
    const std::vector<LoadCase> cases = {
        {"indent 0", R"({"IndentSize": 0})", nothing},
        {"indent 17", R"({"IndentSize": 17})", nothing},
        {"indent -3", R"({"IndentSize": -3})", nothing},
        {"indent 2.5", R"({"IndentSize": 2.5})", nothing},
        {"indent 8.0 is no integer", R"({"IndentSize": 8.0})", nothing},
        {"indent beyond 32 bits", R"({"IndentSize": 4294967298})", nothing},
        {"indent as string", R"({"IndentSize": "8"})", nothing},
        {"indent 1", R"({"IndentSize": 1})", indent(1)},
        {"indent 16", R"({"IndentSize": 16})", indent(16)},
        {"flavour lower case", R"({"ThemeFlavor": "mocha"})", flavor(CatppuccinThemeFlavor::Mocha)},
        {"flavour upper case", R"({"ThemeFlavor": "FRAPPE"})", flavor(CatppuccinThemeFlavor::Frappe)},
        {"flavour by value text", R"({"ThemeFlavor": "3"})", flavor(CatppuccinThemeFlavor::Macchiato)},
        {"flavour unknown", R"({"ThemeFlavor": "Pink"})", nothing},
        {"flavour as number", R"({"ThemeFlavor": 3})", nothing},
        {"flavour value outside", R"({"ThemeFlavor": "7"})", nothing},
        {"switch as string", R"({"SaveOnRun": "false"})", nothing},
        {"switch as number", R"({"UseTabs": 1})", nothing},
        {"switch false", R"({"SaveOnRun": false, "UseTabs": true})",
         [](P& p) {
             p.SaveOnRun = false;
             p.UseTabs = true;
         }},
        {"assistant switches", R"({"AssistantAgentMode": false, "AssistantAllowEdits": null})",
         [](P& p) { p.AssistantAgentMode = false; }},
        {"font size number", R"({"EditorFontSize": 13.5})", [](P& p) { p.EditorFontSize = 13.5; }},
        {"font size integer", R"({"EditorFontSize": 80})", [](P& p) { p.EditorFontSize = 80; }},
        {"font size as string", R"({"EditorFontSize": "14"})", nothing},
        {"font size beyond double", R"({"EditorFontSize": 1e400})", nothing},
        {"a number beyond double nulls its key only", hugeNumbers.c_str(),
         [](P& p) {
             p.UseTabs = true;
             p.ToolchainPath = QStringLiteral("1e400");
         }},
        {"path as number", R"({"ToolchainPath": 5, "EditorFontFamily": ["x"]})", nothing},
        {"empty path kept", R"({"ToolchainPath": ""})", [](P& p) { p.ToolchainPath = QStringLiteral(""); }},
        {"key names match with case", R"({"saveonrun": false, "indentSize": 2})", nothing},
        {"unknown keys ignored", R"({"Extra": {"a": [1]}, "UseTabs": true})", [](P& p) { p.UseTabs = true; }},
        {"duplicate key: last wins", R"({"IndentSize": 2, "IndentSize": 8})", indent(8)},
        {"duplicate key: last of another type", R"({"SaveOnRun": false, "SaveOnRun": "no"})", nothing},
        {"root array", R"([{"SaveOnRun": false}])", nothing},
        {"root null", "null", nothing},
        {"trailing comma", R"({"SaveOnRun": false,})", nothing},
        {"comment", "{\"SaveOnRun\": false // no\n}", nothing},
        {"two documents", R"({"SaveOnRun": false} {})", nothing},
        {"empty file", "", nothing},
        {"invalid UTF-8", "{\"EditorFontFamily\": \"\xff\", \"SaveOnRun\": false}", nothing},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF{\"SaveOnRun\": false}", [](P& p) { p.SaveOnRun = false; }},
    };
    // Each case overwrites the same file and starts from a fresh default record; the backup path
    // is removed so no case meets one left by an earlier case.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.text);
        UserPreferences expected;
        c.expected(expected);
        EXPECT_EQ(UserPreferencesStore::Load(), expected);
        QFile::remove(FilePath() + QStringLiteral(".bak"));
    }
}

TEST_F(PreferencesFileTest, LoadHonoursAUtf16ByteOrderMark) {
    // The encoder puts a little-endian byte-order mark before the text, so Load must detect UTF-16
    // from that mark rather than read the bytes as UTF-8.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(QStringLiteral("{\"EditorFontFamily\": \"Ünï\", \"IndentSize\": 3}"));
    WriteFile(bytes);
    const UserPreferences loaded = UserPreferencesStore::Load();
    EXPECT_EQ(loaded.EditorFontFamily, QStringLiteral("Ünï"));
    EXPECT_EQ(loaded.IndentSize, 3);
}

TEST_F(PreferencesFileTest, ReadBoolNeedsAPropertyName) {
    // The string "true" is not a boolean, so B falls back to the default false, and the missing C
    // returns its default true.
    const auto element = nlohmann::ordered_json::parse(R"({"A": true, "B": "true"})");
    EXPECT_TRUE(UserPreferencesStore::ReadBool(element, QStringLiteral("A"), false));
    EXPECT_FALSE(UserPreferencesStore::ReadBool(element, QStringLiteral("B"), false));
    EXPECT_TRUE(UserPreferencesStore::ReadBool(element, QStringLiteral("C"), true));
    try {
        // A null QString as the name raises ArgumentNullException naming the parameter
        // propertyName.
        UserPreferencesStore::ReadBool(element, QString(), true);
        FAIL() << "no exception";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), QStringLiteral("propertyName"));
    }
}

TEST_F(PreferencesFileTest, ATokenInTheFileMovesToTheCredentialStore) {
    WriteFile(R"({"IndentSize": 2, "AssistantCachedToken": "gho_file-token", "AssistantCachedLogin": "mona"})");

    // Load hands the file's account to the credential store and rewrites the file with the token
    // set to null and the other keys kept, as the checks below show.
    const UserPreferences loaded = UserPreferencesStore::Load();
    EXPECT_EQ(loaded.AssistantCachedToken, QStringLiteral("gho_file-token"));
    EXPECT_EQ(loaded.AssistantCachedLogin, QStringLiteral("mona"));
    EXPECT_EQ(loaded.IndentSize, 2);
    EXPECT_EQ(m_store->ReadAccount(), (StoredAccount{QStringLiteral("gho_file-token"), QStringLiteral("mona")}));

    const QByteArray rewritten = ReadAll(FilePath());
    EXPECT_FALSE(rewritten.contains("gho_file-token"));
    EXPECT_FALSE(rewritten.contains("mona"));
    EXPECT_TRUE(rewritten.contains("\"AssistantCachedToken\": null"));
    EXPECT_TRUE(rewritten.contains("\"IndentSize\": 2"));

    // From now on the account comes from the store.
    EXPECT_EQ(UserPreferencesStore::Load(), loaded);
}

TEST_F(PreferencesFileTest, ATokenLeavesTheFileEvenWithoutACredentialStore) {
    // With the store unavailable, the token is still stripped from the file and this Load still
    // returns it, so the account lasts only for this run.
    m_store->SetUnavailable(true);
    WriteFile(R"({"AssistantCachedToken": "gho_file-token"})");
    EXPECT_EQ(UserPreferencesStore::Load().AssistantCachedToken, QStringLiteral("gho_file-token"));
    EXPECT_FALSE(ReadAll(FilePath()).contains("gho_file-token"));
    // Not remembered: the next start has no account.
    EXPECT_EQ(UserPreferencesStore::Load().AssistantCachedToken, std::nullopt);
}

TEST_F(PreferencesFileTest, SaveWithoutATokenRemovesTheStoredAccount) {
    UserPreferencesStore::Save(Customised());
    UserPreferences signedOut = Customised();
    signedOut.AssistantCachedToken.reset();
    // Saving a record without a token deletes the stored account, and the login goes with it, as
    // the next Load shows.
    UserPreferencesStore::Save(signedOut);
    EXPECT_EQ(m_store->ReadAccount(), std::nullopt);
    EXPECT_EQ(UserPreferencesStore::Load().AssistantCachedLogin, std::nullopt);
}

TEST_F(PreferencesFileTest, CredentialStoreErrorsNeverFailASave) {
    m_store->SetUnavailable(true);
    // A failing credential store does not stop the file from being written with the usual golden
    // text.
    EXPECT_NO_THROW(UserPreferencesStore::Save(Customised()));
    EXPECT_EQ(ReadAll(FilePath()), QByteArray(CustomisedFileText));
}

TEST_F(PreferencesFileTest, AnUnreadableFileIsKeptAsBackupBeforeItIsOverwritten) {
    const QByteArray broken = "{\"SaveOnRun\": false, \"IndentSize\": 2,";  // cut short
    WriteFile(broken);
    // The cut-short file loads as defaults; the next Save copies its old bytes to
    // preferences.json.bak before writing the default text.
    EXPECT_EQ(UserPreferencesStore::Load(), UserPreferences());
    UserPreferencesStore::Save(UserPreferences());
    EXPECT_EQ(ReadAll(FilePath() + QStringLiteral(".bak")), broken);
    EXPECT_EQ(ReadAll(FilePath()), QByteArray(DefaultFileText));
}

// A pipe or device would block start-up or never end; a huge file is no preferences file.
// None is read or replaced, and the reason is kept for the window to show.
TEST_F(PreferencesFileTest, FilesThatAreNoPreferencesFileAreNeitherReadNorReplaced) {
    // The raw file-system name used by the POSIX calls that make and remove the special entries.
    const QByteArray path = QFile::encodeName(FilePath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(FilePath()).absolutePath()));
    // A single string of 1 MiB makes a valid JSON file larger than the limit.
    const QByteArray bigText = "{\"UseTabs\": true, \"ToolchainPath\": \"" + QByteArray(1024 * 1024, 'x') + "\"}";
    struct Case {
        const char* Name;
        std::function<void()> Make;
        const char* Reason;
    };
    const Case cases[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(path.constData(), 0600), 0); }, "is not a regular file"},
        {"link to a device", [&] { ASSERT_EQ(::symlink("/dev/zero", path.constData()), 0); }, "is not a regular file"},
        {"over 1 MiB", [&] { WriteFile(bigText); }, "is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each Make leaves one special entry at the preferences path, which the unlink at the end
        // of the round removes.
        c.Make();
        EXPECT_EQ(UserPreferencesStore::Load(), UserPreferences());
        // The problem text comes from the last Load and names the path, the reason and that the
        // defaults are in use.
        EXPECT_EQ(UserPreferencesStore::LoadProblem(),
                  QStringLiteral("Preferences not read: '") + FilePath() + QStringLiteral("' ") +
                      QString::fromLatin1(c.Reason) +
                      QStringLiteral("; the defaults are in use and the file is left as it is."));
        // Save refuses with IOException instead of replacing the entry, and makes no backup of it.
        EXPECT_THROW(UserPreferencesStore::Save(Customised()), IOException);
        EXPECT_FALSE(QFileInfo::exists(FilePath() + QStringLiteral(".bak")));
        struct stat info {};
        // lstat looks at the entry itself, so a symbolic link still reads as a link and not as the
        // device or a regular file.
        ASSERT_EQ(::lstat(path.constData(), &info), 0);
        if (QByteArray(c.Name) == "over 1 MiB")
            EXPECT_EQ(ReadAll(FilePath()), bigText);
        else
            EXPECT_FALSE(S_ISREG(info.st_mode));
        ASSERT_EQ(::unlink(path.constData()), 0);
    }
    // A readable file on the next Load clears the problem text again.
    WriteFile("{}");
    UserPreferencesStore::Load();
    EXPECT_TRUE(UserPreferencesStore::LoadProblem().isEmpty());
}

TEST_F(PreferencesFileTest, SaveKeepsTheFilesPermissions) {
    UserPreferencesStore::Save(UserPreferences());
    // Save replaces the file's contents, yet the 0640 mode set between the two saves must survive
    // it.
    ASSERT_EQ(::chmod(QFile::encodeName(FilePath()).constData(), 0640), 0);
    UserPreferencesStore::Save(Customised());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(FilePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(PreferencesFileTest, SaveReportsFileSystemErrors) {
    // A file where the folder must be.
    WriteAll(m_data.File(QStringLiteral("ZavikBasic")), "not a folder");
    EXPECT_THROW(UserPreferencesStore::Save(UserPreferences()), IOException);
}

// A process killed in the middle of saving leaves either the old or the new file.
TEST_F(PreferencesFileTest, ACrashDuringSaveNeverLeavesATornFile) {
    UserPreferences big = Customised();
    // A 200000-character path makes each write long, which widens the window in which the kill can
    // land mid-save.
    big.ToolchainPath = QString(200000, QLatin1Char('x'));  // a save that takes a while
    const QByteArray first = UserPreferencesStore::Serialize(UserPreferences());
    const QByteArray second = UserPreferencesStore::Serialize(big);
    // The file starts as the default text, so every round begins from a complete file.
    UserPreferencesStore::Save(UserPreferences());

    // Each round forks a child that saves without end, alternating the big record and the defaults
    // and starting with big. The parent kills it after 2 ms plus 1.5 ms per round, from 2 ms up to
    // 18.5 ms in round 11.
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop; only SIGKILL ends it.
            for (int i = 0;; ++i) UserPreferencesStore::Save(i % 2 ? UserPreferences() : big);
        }
        ::usleep(useconds_t(2000 + round * 1500));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QByteArray text = ReadAll(FilePath());
        // Whenever the kill landed, the file must be one of the two complete serializations.
        EXPECT_TRUE(text == first || text == second) << "round " << round << ": " << text.size() << " bytes";
    }
}

}  // namespace
