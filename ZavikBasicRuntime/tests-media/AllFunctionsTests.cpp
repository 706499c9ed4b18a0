// Every function of the runtime header exists in the library: a C program that calls all of
// them links against the library and the libraries that programs link with, and runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "MediaFixtures.h"

namespace ZavikBasicMediaTests {
namespace {

struct Prototype {
    std::string name;
    std::vector<std::string> parameterTypes;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The header's prototypes: one a line, "ZavikBasicRuntime_" + a name, ending in ";", all
// before the inline fast paths at the header's end.
std::vector<Prototype> ReadPrototypes(const std::string& header) {
    std::vector<Prototype> prototypes;
    static const std::regex line(R"(^\s*[A-Za-z_][\w\s\*]*?\bZavikBasicRuntime_(\w+)\((.*)\);\s*$)");
    std::istringstream lines(header);
    std::string text;
    while (std::getline(lines, text) && text.rfind("/* ---- Inline fast paths", 0) != 0) {
        std::smatch match;
        if (!std::regex_match(text, match, line)) continue;
        Prototype prototype;
        prototype.name = match[1];
        std::string parameters = match[2];
        if (Trim(parameters) != "void") {
            std::stringstream list(parameters);
            std::string parameter;
            while (std::getline(list, parameter, ',')) {
                // The type is everything before the parameter's name.
                parameter = Trim(parameter);
                size_t nameStart = parameter.find_last_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
                prototype.parameterTypes.push_back(Trim(parameter.substr(0, nameStart + 1)));
            }
        }
        prototypes.push_back(prototype);
    }
    return prototypes;
}

// Linker arguments from link-libraries.txt: any number a line, '#' starts a comment line.
std::vector<std::string> ReadLinkLibraries(const std::string& path) {
    std::vector<std::string> arguments;
    std::istringstream lines(ReadText(path));
    std::string text;
    while (std::getline(lines, text)) {
        text = Trim(text);
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        std::string word;
        while (words >> word) arguments.push_back(word);
    }
    return arguments;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command; gives its exit code and fills output with what it printed.
int RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AllFunctionsTest, HeaderHas289Prototypes) {
    std::vector<Prototype> prototypes = ReadPrototypes(ReadText(ZB_RUNTIME_DIR "/ZavikBasicRuntime.h"));
    EXPECT_EQ(prototypes.size(), 289u);
    std::set<std::string> names;
    for (const Prototype& prototype : prototypes) EXPECT_TRUE(names.insert(prototype.name).second) << prototype.name;
}

TEST(AllFunctionsTest, ProgramCallingEveryFunctionLinksAndRuns) {
    std::vector<Prototype> prototypes = ReadPrototypes(ReadText(ZB_RUNTIME_DIR "/ZavikBasicRuntime.h"));
    ASSERT_FALSE(prototypes.empty());
    TempFolder folder;
    std::string source = folder.File("calls.c");
    {
        std::ofstream out(source);
        out << "#include \"ZavikBasicRuntime.h\"\n\n"
               "int main(int argc, char** argv)\n{\n"
               "    (void)argv;\n"
               "    /* Never true: the calls are only there to be linked. */\n"
               "    if (argc > 1000)\n    {\n";
        for (const Prototype& prototype : prototypes) {
            out << "        ZavikBasicRuntime_" << prototype.name << "(";
            for (size_t i = 0; i < prototype.parameterTypes.size(); ++i)
                out << (i > 0 ? ", " : "") << "(" << prototype.parameterTypes[i] << ")0";
            out << ");\n";
        }
        out << "    }\n    return 0;\n}\n";
    }
    std::string program = folder.File("calls");
    std::string command = Quote(ZB_C_COMPILER) + " -std=c17 -I" + Quote(ZB_RUNTIME_DIR) + " " + Quote(source) + " " +
                          Quote(ZB_RUNTIME_LIBRARY);
    for (const std::string& argument : ReadLinkLibraries(ZB_RUNTIME_DIR "/link-libraries.txt")) command += " " + Quote(argument);
    command += " -o " + Quote(program);
    std::string output;
    int result = RunCommand(command, output);
    if (result != 0) {
        // Name the functions the library lacks, when that is what failed.
        std::set<std::string> missing;
        static const std::regex undefined(R"(undefined reference to `ZavikBasicRuntime_(\w+)')");
        for (std::sregex_iterator it(output.begin(), output.end(), undefined), end; it != end; ++it) missing.insert((*it)[1]);
        std::string names;
        for (const std::string& name : missing) names += " " + name;
        FAIL() << missing.size() << " function(s) missing from the library:" << names << "\n" << output;
    }
    EXPECT_EQ(RunCommand(Quote(program), output), 0) << output;
}

// Programs link the product library: the test hooks must not be in it.
TEST(AllFunctionsTest, ProductLibraryHasNoTestHooks) {
    const std::string library = ReadText(ZB_RUNTIME_LIBRARY);
    ASSERT_NE(library.find("ZavikBasicRuntime_DebugStatement"), std::string::npos);
    EXPECT_EQ(library.find("ZavikBasicRuntimeTest_"), std::string::npos);
}

}  // namespace
}  // namespace ZavikBasicMediaTests
