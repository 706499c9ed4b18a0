#pragma once
// The preferences file: $XDG_DATA_HOME/ZavikBasic/preferences.json, one indented JSON
// object with the 18 keys of UserPreferences in their order. The assistant account is
// kept in the credential store, never in the file; a token found in the file is moved
// there by the first Load.

#include "CredentialStore.h"
#include "UserPreferences.h"

#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace ZavikBasic::Ide {

class UserPreferencesStore {
public:
    UserPreferencesStore() = delete;

    static QString PreferencesFilePath();

    // Never fails: a missing, unreadable or malformed file gives the defaults, a bad value
    // the default of its key. A file that cannot be parsed is first kept as
    // preferences.json.bak, so the next save does not lose it.
    // A file that is not a regular file (a pipe, a device, a link to one) or is larger
    // than 1 MiB is not read, and not replaced by Save: the defaults are in force and
    // LoadProblem says why.
    static UserPreferences Load();

    // What the last Load could not read, for the user; empty when it read the file or
    // there was none.
    static QString LoadProblem();

    // Rewrites the file whole and atomically (creating its folder), keeping its
    // permissions. File errors raise IOException; credential-store errors are ignored
    // (the account is then not remembered).
    static void Save(const UserPreferences& preferences);

    // The value of the property when it is JSON true or false, else defaultValue.
    static bool ReadBool(const nlohmann::ordered_json& element, const QString& propertyName, bool defaultValue);

    // The file's text for a record, exactly as Save writes it.
    static QByteArray Serialize(const UserPreferences& preferences);

    // The store the account goes to; the platform's by default.
    static std::shared_ptr<CredentialStore> GetCredentialStore();
    static void SetCredentialStore(std::shared_ptr<CredentialStore> store);
};

}  // namespace ZavikBasic::Ide
