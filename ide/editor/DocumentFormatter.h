#pragma once
// Format Code: re-indents a whole document by its block keywords, line by line with the
// tokenizer. Also the block rules that auto-indent shares with it.

#include "compiler/syntax/Token.h"

#include <QString>
#include <vector>

namespace ZavikBasic::Ide {

// Lines starting with Case, Do, Else, ElseIf, For, Function, Repeat, Select, Sub, Type,
// While, or a block If (one that ends in Then).
bool FormatterLineOpensBlock(const std::vector<Compiler::Token>& tokens);
// Lines starting with Case, Else, ElseIf, Loop, Next, Until, Wend, or End If / Function /
// Select / Sub / Type.
bool FormatterLineClosesBlock(const std::vector<Compiler::Token>& tokens);

// The indentation unit: a tab, or indentSize blanks.
QString IndentUnit(bool useTabs, int indentSize);

// The formatted text, with LF line endings and as many lines as the input.
QString FormatDocumentText(const QString& text, bool useTabs, int indentSize);

// Where the caret goes after formatting: the same line, at the same place in the line's
// code (the indentation it stood in maps to the new indentation's end). Both texts hold
// LF line endings and the same number of lines.
qsizetype MapCaretAfterFormat(const QString& oldText, const QString& newText, qsizetype caretOffset);

// CR LF when the text holds one anywhere, else LF.
QString DetectDocumentNewLine(const QString& text);

}  // namespace ZavikBasic::Ide
