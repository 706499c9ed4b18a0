/*
 * Reads and writes the preferences file and keeps the assistant account in a credential store.
 * Load goes: RefusalReason, a read of at most 1 MiB plus one byte, DecodeFileText,
 * NullOverflowingNumbers, JSON parse, then ReadRecord with a fallback for each key. The account
 * then comes from a token left in the file, which is moved to the store, or else from the store.
 * Unusable files are renamed to ".bak" so the next save cannot overwrite them. Save writes the
 * account to the store first, then the file with the token and login always null. s_loadProblem
 * and s_store are shared across calls; only s_store is behind a mutex.
 */
#include "UserPreferencesStore.h"

#include "AtomicFile.h"
#include "FileStatus.h"
#include "ShellPaths.h"
#include "common/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>

namespace ZavikBasic::Ide {

using Json = nlohmann::ordered_json;

namespace {

std::mutex s_storeMutex;
std::shared_ptr<CredentialStore> s_store;

// A missing key, a JSON null or any non-string all give nullopt.
std::optional<QString> ReadString(const Json& root, const char* key) {
    const auto it = root.find(key);
    if (it == root.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<CatppuccinThemeFlavor> ReadFlavor(const Json& root) {
    const std::optional<QString> text = ReadString(root, "ThemeFlavor");
    // A flavour name that TryParseThemeFlavor does not know gives nullopt, the same as no flavour.
    return text ? TryParseThemeFlavor(*text) : std::nullopt;
}

std::optional<double> ReadFontSize(const Json& root) {
    const auto it = root.find("EditorFontSize");
    if (it == root.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    // NullOverflowingNumbers has already turned such numbers into null; this check also catches
    // any that get through.
    if (!std::isfinite(value)) return std::nullopt;  // too large for a double
    return value;
}

qint32 ReadIndentSize(const Json& root) {
    constexpr qint32 fallback = 4;
    const auto it = root.find("IndentSize");
    if (it == root.end()) return fallback;
    // nlohmann stores non-negative integers as unsigned, so this branch comes first; 8 is kept,
    // while 0 or 17 fall back to 4.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        return value >= 1 && value <= 16 ? qint32(value) : fallback;
    }
    // Negative integers land here and are out of range, so they always fall back.
    if (it->is_number_integer()) {
        const auto value = it->get<std::int64_t>();
        return value >= 1 && value <= 16 ? qint32(value) : fallback;
    }
    return fallback;  // 2.5 and 4.0 alike: only integers are taken
}

Json StringOrNull(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(nullptr); }

// The shortest form that reads back to the same value: 14, 13.5.
Json FontSizeValue(const std::optional<double>& size) {
    // NaN and infinities have no JSON form and are written as null.
    if (!size || !std::isfinite(*size)) return Json(nullptr);
    constexpr double exactIntegerLimit = 9007199254740992.0;  // 2^53
    // Below 2^53 every whole double converts exactly to int64, so 14.0 is written as 14; 13.5 is
    // written as a double.
    if (std::trunc(*size) == *size && std::fabs(*size) < exactIntegerLimit) return Json(std::int64_t(*size));
    return Json(*size);
}

// Text of the file in UTF-8, honouring a byte-order mark of another encoding.
std::string DecodeFileText(const QByteArray& bytes) {
    // With no byte-order mark that Qt recognises, or a UTF-8 one, the bytes go to the parser as
    // they are, minus the 3-byte UTF-8 mark.
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding || *encoding == QStringConverter::Utf8) {
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        return bytes.mid(bom ? 3 : 0).toStdString();
    }
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // This exception is caught in Load around the parse, which keeps a non-blank file as a backup.
    if (decoder.hasError()) throw IOException(QStringLiteral("The preferences file is not valid text."));
    QString withoutBom = text;
    // The decoder keeps a byte-order mark as U+FEFF, which the JSON parser would reject.
    if (withoutBom.startsWith(QChar(0xFEFF))) withoutBom.remove(0, 1);
    return withoutBom.toStdString();
}

// A preferences file is small; anything larger is not one.
constexpr qint64 MaxFileSize = 1024 * 1024;

// Set only when RefusalReason refuses the file; Load clears it at the start of each call.
QString s_loadProblem;

// Why the file at path is no preferences file to read or replace (a pipe or device would
// block or never end); empty when it is one or there is none.
QString RefusalReason(const QString& path) {
    // No status means no file, which is no reason to refuse; e.g. a FIFO at the path gives
    // "'<path>' is not a regular file".
    const std::optional<FileStatus> status = StatusOfFile(path);
    if (!status) return {};
    if (!status->IsRegular) return QStringLiteral("'") + path + QStringLiteral("' is not a regular file");
    if (status->Size > MaxFileSize) return QStringLiteral("'") + path + QStringLiteral("' is larger than 1 MiB");
    return {};
}

// Numbers too large for a double become null, so that such a value makes only its own key
// fall back instead of failing the whole file.
std::string NullOverflowingNumbers(const std::string& text) {
    // {"EditorFontSize": 1e400} becomes {"EditorFontSize": null}, so only that key falls back
    // while the rest of the file is still read.
    std::string result;
    result.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            result += c;
            // A backslash copies the next character as well, so an escaped quote does not end the
            // string.
            if (c == '\\' && i + 1 < text.size())
                result += text[++i];
            else if (c == '"')
                inString = false;
            ++i;
            continue;
        }
        // A quote opens a string; it then falls through to the check below and is copied as an
        // ordinary character.
        if (c == '"') inString = true;
        if (c != '-' && (c < '0' || c > '9')) {
            result += c;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != '\0' && std::strchr("0123456789.eE+-", text[end])) ++end;
        const std::string number = text.substr(i, end - i);
        // strtod gives an infinity for an overflowing literal, which is swapped for null; finite
        // numbers are copied character for character.
        result += std::isfinite(std::strtod(number.c_str(), nullptr)) ? number : std::string("null");
        i = end;
    }
    return result;
}

// Keeps a file that could not be used, so that the next save does not destroy it.
void KeepAsBackup(const QString& path) {
    const QString backup = path + QStringLiteral(".bak");
    // On POSIX, rename replaces an existing ".bak"; a failed rename is ignored and leaves the file
    // where it was.
    std::rename(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData());
}

void WriteFile(const UserPreferences& preferences) {
    const QString path = UserPreferencesStore::PreferencesFilePath();
    // The same refusal as in Load, so a pipe or an oversized file is never replaced.
    if (const QString refused = RefusalReason(path); !refused.isEmpty())
        throw IOException(QStringLiteral("Preferences not saved: ") + refused + QStringLiteral("."));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw IOException(QStringLiteral("Cannot create the folder '") + folder + QStringLiteral("'."));
    }
    // Goes through WriteFileAtomically, so the file is replaced as a whole and never left half
    // written.
    WriteFileAtomically(path, UserPreferencesStore::Serialize(preferences));
}

void StoreAccount(const UserPreferences& preferences) {
    const std::shared_ptr<CredentialStore> store = UserPreferencesStore::GetCredentialStore();
    // With no store the account is simply not kept; the caller still writes the file.
    if (!store) return;
    try {
        if (preferences.AssistantCachedToken) {
            // A token present writes the account, and no token removes it, so logging out also
            // clears the store.
            store->WriteAccount({preferences.AssistantCachedToken, preferences.AssistantCachedLogin});
        } else {
            store->RemoveAccount();
        }
    } catch (...) {
        // No usable store: the account is not remembered, the preferences still are.
    }
}

std::optional<StoredAccount> ReadStoredAccount() {
    const std::shared_ptr<CredentialStore> store = UserPreferencesStore::GetCredentialStore();
    if (!store) return std::nullopt;
    try {
        return store->ReadAccount();
    } catch (...) {
        return std::nullopt;
    }
}

// Token and login are left unset here; Load fills them from the file or from the store.
UserPreferences ReadRecord(const Json& root) {
    UserPreferences p;
    using S = UserPreferencesStore;
    p.ToolchainPath = ReadString(root, "ToolchainPath");
    p.SaveOnRun = S::ReadBool(root, QStringLiteral("SaveOnRun"), true);
    p.TrimTrailingSpacesOnSave = S::ReadBool(root, QStringLiteral("TrimTrailingSpacesOnSave"), true);
    p.ThemeFlavor = ReadFlavor(root);
    p.EditorFontFamily = ReadString(root, "EditorFontFamily");
    p.EditorFontSize = ReadFontSize(root);
    p.ShowLineNumbers = S::ReadBool(root, QStringLiteral("ShowLineNumbers"), true);
    p.ShowScopeGuides = S::ReadBool(root, QStringLiteral("ShowScopeGuides"), true);
    p.ShowRoutineSeparators = S::ReadBool(root, QStringLiteral("ShowRoutineSeparators"), true);
    p.AutoIndent = S::ReadBool(root, QStringLiteral("AutoIndent"), true);
    p.AutoCloseControlBlocks = S::ReadBool(root, QStringLiteral("AutoCloseControlBlocks"), true);
    p.UseTabs = S::ReadBool(root, QStringLiteral("UseTabs"), false);
    p.IndentSize = ReadIndentSize(root);
    p.AssistantAgentMode = S::ReadBool(root, QStringLiteral("AssistantAgentMode"), true);
    p.AssistantAllowEdits = S::ReadBool(root, QStringLiteral("AssistantAllowEdits"), true);
    p.AssistantAllowCommands = S::ReadBool(root, QStringLiteral("AssistantAllowCommands"), true);
    return p;
}

}  // namespace

QString UserPreferencesStore::PreferencesFilePath() {
    return ShellPaths::ZavikBasicDataFolder() + QStringLiteral("/preferences.json");
}

bool UserPreferencesStore::ReadBool(const Json& element, const QString& propertyName, bool defaultValue) {
    // Only a null name is rejected; an empty name is looked up like any other key.
    if (propertyName.isNull()) throw ArgumentNullException(QStringLiteral("propertyName"));
    const auto it = element.find(propertyName.toStdString());
    // A missing key or a value of another type, such as "SaveOnRun": "yes", gives defaultValue.
    if (it == element.end() || !it->is_boolean()) return defaultValue;
    return it->get<bool>();
}

QString UserPreferencesStore::LoadProblem() { return s_loadProblem; }

UserPreferences UserPreferencesStore::Load() {
    const QString path = PreferencesFilePath();
    // Cleared first so that a problem from an earlier call is not reported again.
    s_loadProblem.clear();
    try {
        if (const QString refused = RefusalReason(path); !refused.isEmpty()) {
            s_loadProblem = QStringLiteral("Preferences not read: ") + refused +
                            QStringLiteral("; the defaults are in use and the file is left as it is.");
            // A refused file is left in place, without a backup, because renaming a pipe or device
            // would not help.
            return UserPreferences();
        }
        if (!QFileInfo::exists(path)) return UserPreferences();
        QFile file(path);
        // A file that exists but will not open is moved aside so that the next save can create a
        // new one.
        if (!file.open(QIODevice::ReadOnly)) {
            KeepAsBackup(path);
            return UserPreferences();
        }
        // RefusalReason has already checked the size; the extra byte bounds the read if the file
        // grew since.
        const QByteArray bytes = file.read(MaxFileSize + 1);
        file.close();
        Json root;
        try {
            root = Json::parse(NullOverflowingNumbers(DecodeFileText(bytes)));
        } catch (...) {
            // An empty or all-whitespace file gives the defaults and stays in place; any other
            // unreadable content is kept as a backup.
            if (!bytes.trimmed().isEmpty()) KeepAsBackup(path);
            return UserPreferences();
        }
        // Valid JSON that is not an object, such as [1, 2], is treated like a broken file.
        if (!root.is_object()) {
            KeepAsBackup(path);
            return UserPreferences();
        }

        UserPreferences preferences = ReadRecord(root);
        if (const std::optional<QString> fileToken = ReadString(root, "AssistantCachedToken")) {
            // A token in the file (from an older version, or put there by hand) moves to
            // the credential store and leaves the file now.
            preferences.AssistantCachedToken = fileToken;
            preferences.AssistantCachedLogin = ReadString(root, "AssistantCachedLogin");
            // The account is stored before the file is rewritten, so the token is in the store by
            // the time the file no longer holds it.
            StoreAccount(preferences);
            try {
                // Rewrites the file with token and login as null, since Serialize always writes
                // them that way.
                WriteFile(preferences);
            } catch (...) {
                // Load never fails; the next save writes the file without the token.
            }
        } else if (const std::optional<StoredAccount> account = ReadStoredAccount()) {
            preferences.AssistantCachedToken = account->Token;
            preferences.AssistantCachedLogin = account->Login;
        }
        return preferences;
    } catch (...) {
        // Any other failure also gives the defaults, so Load never throws.
        return UserPreferences();
    }
}

void UserPreferencesStore::Save(const UserPreferences& preferences) {
    // The credential store comes first and swallows its own errors; WriteFile's IOException
    // reaches the caller.
    StoreAccount(preferences);
    WriteFile(preferences);
}

QByteArray UserPreferencesStore::Serialize(const UserPreferences& p) {
    // ordered_json keeps insertion order, so the file lists the keys in the struct's order;
    // dump(2) indents by two spaces.
    Json root = Json::object();
    root["ToolchainPath"] = StringOrNull(p.ToolchainPath);
    root["SaveOnRun"] = p.SaveOnRun;
    root["TrimTrailingSpacesOnSave"] = p.TrimTrailingSpacesOnSave;
    root["ThemeFlavor"] = p.ThemeFlavor ? Json(ThemeFlavorName(*p.ThemeFlavor).toStdString()) : Json(nullptr);
    root["EditorFontFamily"] = StringOrNull(p.EditorFontFamily);
    root["EditorFontSize"] = FontSizeValue(p.EditorFontSize);
    root["ShowLineNumbers"] = p.ShowLineNumbers;
    root["ShowScopeGuides"] = p.ShowScopeGuides;
    root["ShowRoutineSeparators"] = p.ShowRoutineSeparators;
    root["AutoIndent"] = p.AutoIndent;
    root["AutoCloseControlBlocks"] = p.AutoCloseControlBlocks;
    root["UseTabs"] = p.UseTabs;
    root["IndentSize"] = p.IndentSize;
    root["AssistantAgentMode"] = p.AssistantAgentMode;
    root["AssistantAllowEdits"] = p.AssistantAllowEdits;
    root["AssistantAllowCommands"] = p.AssistantAllowCommands;
    // Both are always written as null, whatever the record holds.
    root["AssistantCachedToken"] = nullptr;  // the account lives in the credential store
    root["AssistantCachedLogin"] = nullptr;
    return QByteArray::fromStdString(root.dump(2));
}

std::shared_ptr<CredentialStore> UserPreferencesStore::GetCredentialStore() {
    // The lock makes concurrent first calls share one default KeychainCredentialStore.
    const std::lock_guard lock(s_storeMutex);
    if (!s_store) s_store = std::make_shared<KeychainCredentialStore>();
    return s_store;
}

void UserPreferencesStore::SetCredentialStore(std::shared_ptr<CredentialStore> store) {
    const std::lock_guard lock(s_storeMutex);
    // Setting a null store means the next GetCredentialStore creates a new keychain store.
    s_store = std::move(store);
}

}  // namespace ZavikBasic::Ide
