#pragma once
// Text helpers shared by the editor aids: line splitting, the guarded tokenizer and the
// character classes of names.

#include "compiler/syntax/Token.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide {

// Lines of a text split at CR LF, LF and lone CR (empty pieces kept; "" gives one line).
QStringList SplitEditorLines(const QString& text);

// All tokens of one line, or nullopt when the tokenizer refuses it. No tokenizer failure
// (syntax error, literal overflow, argument error) escapes an editor aid.
std::optional<std::vector<Compiler::Token>> TryTokenizeLine(const QString& line, const QString& fileName,
                                                            std::int32_t lineNumber);
// The tokens before the first failure, for aids that keep what they could read.
std::vector<Compiler::Token> TokenizeLineUntilFailure(const QString& line, const QString& fileName,
                                                      std::int32_t lineNumber);

// Letters, decimal digits, "_" and the type suffixes "!", "#", "$", "%".
bool IsEditorIdentifierCharacter(QChar c);

// The run of white space at the start of a line.
QString LeadingWhiteSpace(QStringView line);

// Whether a trimmed line is the whole-line opener or closer of a block comment.
bool IsBlockCommentOpener(QStringView trimmed);
bool IsBlockCommentCloser(QStringView trimmed);

// The index of the quote that closes the string literal whose opening quote stands at open
// (a doubled quote inside is an escaped quote), or line.size() when the line ends first.
qsizetype FindStringLiteralEnd(QStringView line, qsizetype open);

// Whether offset lies inside a string literal or an apostrophe comment of its line.
// Strings never span lines in this language, so only the offset's own line is scanned.
bool IsInsideStringLiteralOrComment(const QString& text, qsizetype offset);

}  // namespace ZavikBasic::Ide
