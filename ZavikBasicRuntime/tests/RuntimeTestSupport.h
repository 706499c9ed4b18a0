#pragma once
// Helpers shared by the runtime tests: a scratch folder, environment overrides and
// running a child process with its output captured.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include "ZavikBasicRuntime.h"
}

namespace ZavikBasicRuntimeTests {

// A runtime string as std::string (null reads as empty, as the runtime treats it).
inline std::string S(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// A fresh folder per test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbrt-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        if (made == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = made;
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    void Write(const std::string& name, const std::string& contents) const {
        std::ofstream out(File(name), std::ios::binary);
        out << contents;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path m_path;
};

// Sets (or, with nullopt, removes) an environment variable for one scope.
class EnvironmentOverride {
public:
    EnvironmentOverride(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
        if (const char* old = std::getenv(m_name.c_str())) m_old = old;
        if (value) setenv(m_name.c_str(), value->c_str(), 1);
        else unsetenv(m_name.c_str());
    }
    ~EnvironmentOverride() {
        if (m_old) setenv(m_name.c_str(), m_old->c_str(), 1);
        else unsetenv(m_name.c_str());
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

struct ProcessResult {
    int ExitCode = -1;   // -1 when it did not exit normally
    std::string Output;  // standard output
    std::string Errors;  // standard error
};

inline std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(count));
    return text;
}

// Runs a program with arguments; standard output and error go to files so that neither
// pipe can fill up and block the child.
// environment: settings added to the test's own ("NAME=value").
inline ProcessResult RunProcess(const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment = {}) {
    ScratchFolder folder;
    const std::string outPath = folder.File("out"), errPath = folder.File("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ProcessResult result;
    std::vector<char*> envp(environment.size());
    for (std::size_t i = 0; i < environment.size(); ++i) envp[i] = const_cast<char*>(environment[i].c_str());
    for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
    envp.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    result.Output = folder.Read("out");
    result.Errors = folder.Read("err");
    return result;
}

}  // namespace ZavikBasicRuntimeTests
