#pragma once
// The development driver's shared helpers and its commands. Each command takes the
// FILE argument and returns the process exit code; errors are thrown.

#include "compiler/syntax/SourceLineLoader.h"

#include <QString>
#include <memory>

namespace ZavikBasic::Front {

// Writes one line to standard output as UTF-8.
void PrintLine(const QString& line);

// Loads FILE ("-" reads an editor text from standard input).
Compiler::SourceLineSequence LoadInput(const QString& file);

// Keeps a command's trees until the process ends: the process ends right after the command,
// and taking a large program's trees apart node by node would only cost time.
void KeepUntilExit(std::shared_ptr<const void> value);

int RunTokens(const QString& file);
int RunLines(const QString& file);
int RunDump(const QString& file);
int RunCheck(const QString& file);
int RunBind(const QString& file);
int RunEmit(const QString& file);
int RunBuild(const QString& file);
int RunBuildForRun(const QString& file);

}  // namespace ZavikBasic::Front
