/*
 * Tests the runtime's path helpers: splitting a path into folder, name and extension, and joining
 * two parts. It also covers finding the standard user folders from environment variables and the
 * desktop's user-dirs.dirs file, every folder result ending with a slash. The folder tests point
 * HOME and the XDG variables at scratch folders through EnvironmentOverride, so results do not
 * depend on the machine. The current folder, the executable's folder and the millisecond clock are
 * checked against the standard library and /proc/self/exe.
 */
#include "RuntimeTestSupport.h"

#include <chrono>
#include <thread>

using namespace ZavikBasicRuntimeTests;

namespace {

TEST(RuntimePaths, PartsOfAPath) {
    // The folder keeps its trailing slash, and the extension has no dot and is taken after the
    // last dot of the name. Stripping removes that dot with the extension, so 'file.' strips to
    // 'file'.
    struct Case { const char* path; const char* dir; const char* name; const char* ext; const char* stripped; };
    const Case cases[] = {
        {"/home/ann/game/level1.json", "/home/ann/game/", "level1.json", "json", "/home/ann/game/level1"},
        {"maps/world.tar.gz", "maps/", "world.tar.gz", "gz", "maps/world.tar"},
        {"readme", "", "readme", "", "readme"},
        {"/", "/", "", "", "/"},
        {"folder/", "folder/", "", "", "folder/"},
        {".config", "", ".config", "", ".config"},         // a leading dot is no extension
        {"a/.hidden.txt", "a/", ".hidden.txt", "txt", "a/.hidden"},
        {"v1.2/data", "v1.2/", "data", "", "v1.2/data"},   // dots in folders do not count
        {"file.", "", "file.", "", "file"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(S(ZavikBasicRuntime_FileDir(c.path)), c.dir);
        EXPECT_EQ(S(ZavikBasicRuntime_FileName(c.path)), c.name);
        EXPECT_EQ(S(ZavikBasicRuntime_FileExt(c.path)), c.ext);
        EXPECT_EQ(S(ZavikBasicRuntime_StripExt(c.path)), c.stripped);
    }
    // A null path reads as empty.
    EXPECT_EQ(S(ZavikBasicRuntime_FileName(nullptr)), "");
}

TEST(RuntimePaths, PathCombineAddsOneSeparator) {
    // A slash is added only when the first part does not already end in one.
    EXPECT_EQ(S(ZavikBasicRuntime_PathCombine("/data", "maps/a.json")), "/data/maps/a.json");
    EXPECT_EQ(S(ZavikBasicRuntime_PathCombine("/data/", "a.json")), "/data/a.json");
    EXPECT_EQ(S(ZavikBasicRuntime_PathCombine("/data", "/etc/x")), "/etc/x");  // an absolute part wins
    EXPECT_EQ(S(ZavikBasicRuntime_PathCombine("", "a.json")), "a.json");
    EXPECT_EQ(S(ZavikBasicRuntime_PathCombine("/data", "")), "/data");
    // Null parts count as empty.
    EXPECT_EQ(S(ZavikBasicRuntime_PathCombine(nullptr, nullptr)), "");
}

TEST(RuntimePaths, FoldersEndWithASlash) {
    // HOME points at a scratch folder and the XDG and TMPDIR variables are cleared, so each folder
    // falls back to its default.
    ScratchFolder home;
    EnvironmentOverride homeVariable("HOME", home.Path().string());
    EnvironmentOverride config("XDG_CONFIG_HOME", std::nullopt);
    EnvironmentOverride data("XDG_DATA_HOME", std::nullopt);
    EnvironmentOverride temp("TMPDIR", std::nullopt);
    const std::string root = home.Path().string() + "/";

    EXPECT_EQ(S(ZavikBasicRuntime_HomeDir()), root);
    EXPECT_EQ(S(ZavikBasicRuntime_AppDataDir()), root + ".local/share/");
    EXPECT_EQ(S(ZavikBasicRuntime_TempDir()), "/tmp/");
    // Without Documents and Desktop folders and without a desktop setting: the home folder.
    EXPECT_EQ(S(ZavikBasicRuntime_DocumentsDir()), root);
    EXPECT_EQ(S(ZavikBasicRuntime_DesktopDir()), root);

    // Once Documents and Desktop exist under home, they are chosen over home itself.
    std::filesystem::create_directory(home.Path() / "Documents");
    std::filesystem::create_directory(home.Path() / "Desktop");
    EXPECT_EQ(S(ZavikBasicRuntime_DocumentsDir()), root + "Documents/");
    EXPECT_EQ(S(ZavikBasicRuntime_DesktopDir()), root + "Desktop/");

    // The desktop's own setting of the user folders.
    std::filesystem::create_directory(home.Path() / ".config");
    home.Write(".config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\n"
               "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
               "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    // An absolute setting is used as written, and $HOME is replaced by the HOME variable; both
    // gain a trailing slash.
    EXPECT_EQ(S(ZavikBasicRuntime_DocumentsDir()), "/srv/docs/");
    EXPECT_EQ(S(ZavikBasicRuntime_DesktopDir()), root + "Schreibtisch/");

    ScratchFolder other;
    // With XDG_CONFIG_HOME set, user-dirs.dirs is read from that folder instead of from .config
    // under home.
    EnvironmentOverride config2("XDG_CONFIG_HOME", other.Path().string());
    other.Write("user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(S(ZavikBasicRuntime_DocumentsDir()), root + "Dokumente/");
    EnvironmentOverride data2("XDG_DATA_HOME", "/var/data");
    // XDG_DATA_HOME replaces .local/share under home when it is set.
    EXPECT_EQ(S(ZavikBasicRuntime_AppDataDir()), "/var/data/");
    EnvironmentOverride temp2("TMPDIR", "/scratch/");
    EXPECT_EQ(S(ZavikBasicRuntime_TempDir()), "/scratch/");
    EnvironmentOverride temp3("TMPDIR", "relative");  // only absolute settings count
    EXPECT_EQ(S(ZavikBasicRuntime_TempDir()), "/tmp/");
}

TEST(RuntimePaths, AppDirIsTheExecutablesFolder) {
    // canonical resolves /proc/self/exe, the Linux link to the running test binary.
    const std::string expected = std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(S(ZavikBasicRuntime_AppDir()), expected);
}

TEST(RuntimePaths, CurrentDirFollowsSetCurrentDir) {
    ScratchFolder folder;
    const auto before = std::filesystem::current_path();
    ZavikBasicRuntime_SetCurrentDir(folder.Path().c_str());
    const std::string now = S(ZavikBasicRuntime_CurrentDir());
    // The original folder is restored before comparing, so later tests run where they started. The
    // scratch path is compared in canonical form, matching the resolved folder CurrentDir reports.
    std::filesystem::current_path(before);
    EXPECT_EQ(now, std::filesystem::canonical(folder.Path()).string() + "/");
}

TEST(RuntimePathsDeathTest, SetCurrentDirToAMissingFolderStopsTheProgram) {
    // The message ends with the system's description of the failed change, here for a missing
    // folder.
    EXPECT_EXIT(ZavikBasicRuntime_SetCurrentDir("/no/such/folder"), ::testing::ExitedWithCode(1),
                "runtime error: cannot change the current folder to '/no/such/folder': No such file or directory");
}

TEST(RuntimeClock, MilliSecsCountsUpFromTheStart) {
    const long long first = ZavikBasicRuntime_MilliSecs();
    EXPECT_GE(first, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long long second = ZavikBasicRuntime_MilliSecs();
    // After a 20 ms sleep the count must rise by at least 19, allowing for millisecond rounding,
    // and by less than 5000, ruling out a count in a finer unit.
    EXPECT_GE(second - first, 19);
    EXPECT_LT(second - first, 5000);
}

}  // namespace
