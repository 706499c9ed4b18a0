#pragma once
// Helpers for the analyzer tests: source text in, model or first semantic error out.

#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"

#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <ostream>

namespace ZavikBasic::Compiler::Testing {

inline ProgramPtr ParseSource(const QString& source) {
    return Parser::Parse(SourceLineLoader::ToList(SourceLineLoader::LoadFromSource(source)));
}

inline SemanticModel Analyze(const QString& source) { return SemanticAnalyzer::Build(ParseSource(source)); }
inline SemanticModel Analyze(const char* source) { return Analyze(QString::fromUtf8(source)); }

// The first semantic error of a source, or nullopt when it is accepted.
inline std::optional<SemanticErrorException> FirstError(const char* source) {
    const ProgramPtr program = ParseSource(QString::fromUtf8(source));
    try {
        SemanticAnalyzer::Build(program);
    } catch (const SemanticErrorException& e) {
        return e;
    }
    return std::nullopt;
}

// One rejected program: its message text and where the error stands.
struct ErrorCase {
    const char* name;
    const char* source;
    const char* message;
    int line;
    int column;
};

inline void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

inline void ExpectError(const ErrorCase& c) {
    SCOPED_TRACE(c.name);
    const auto error = FirstError(c.source);
    ASSERT_TRUE(error.has_value()) << "accepted: " << c.source;
    EXPECT_EQ(error->Text().toStdString(), std::string(c.message));
    EXPECT_EQ(error->LineNumber(), c.line);
    EXPECT_EQ(error->ColumnNumber(), c.column);
    EXPECT_EQ(error->FileName(), QStringLiteral("<editor>"));
    EXPECT_EQ(std::string(error->what()),
              "<editor>:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": semantic error: " + c.message);
}

inline void ExpectAccepted(const char* source) {
    const auto error = FirstError(source);
    EXPECT_FALSE(error.has_value()) << source << "\n -> " << (error ? error->what() : "");
}

}  // namespace ZavikBasic::Compiler::Testing
