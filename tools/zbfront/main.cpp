// zbfront: prints what each phase of the toolchain makes of a source file.

#include "Commands.h"
#include "common/Errors.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

using namespace ZavikBasic;

namespace {

struct Command {
    const char* name;
    int (*run)(const QString& file);
};

// main searches this table by name, and Usage lists the names in this order. "build --run" is not
// an entry of its own; main handles it separately.
const Command Commands[] = {
    {"tokens", Front::RunTokens}, {"lines", Front::RunLines}, {"dump", Front::RunDump},   {"check", Front::RunCheck},
    {"bind", Front::RunBind},     {"emit", Front::RunEmit},   {"build", Front::RunBuild},
};

// Prints the command list and the notes about "-" and "--run", and returns exit code 2.
int Usage() {
    std::fputs("usage: zbfront COMMAND FILE\ncommands:", stderr);
    for (const Command& c : Commands) std::fprintf(stderr, " %s", c.name);
    std::fputs(
        "\nFILE may be - to read an editor text from standard input.\n"
        "build --run FILE builds without the debugger's hooks, as Run does.\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // `build --run FILE` is the one command with an option.
    const bool forRun = args.size() == 4 && args[1] == QLatin1String("build") && args[2] == QLatin1String("--run");
    // Dropping "--run" leaves the arguments as program, build and FILE, so the count check and the
    // table lookup match the plain build entry.
    if (forRun) args.removeAt(2);
    if (args.size() != 3) return Usage();
    for (const Command& command : Commands) {
        if (args[1] != QLatin1String(command.name)) continue;
        try {
            // forRun is set only when the command is build, so RunBuildForRun stands in for that
            // entry's run function.
            return (forRun ? Front::RunBuildForRun : command.run)(args[2]);
        } catch (const SourceErrorException& e) {
            Front::PrintLine(e.Message());
            return 1;
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "zbfront: %s\n", e.what());
            return 2;
        }
    }
    // A command name that matches no entry falls through to the usage text and exit code 2.
    return Usage();
}
