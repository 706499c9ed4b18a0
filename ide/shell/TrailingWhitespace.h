#pragma once
// Removal of the blanks and tabs that end each line, keeping every line ending (LF, CR or
// CR LF) exactly as it was.

#include <QString>

namespace ZavikBasic::Ide {

QString TrimTrailingWhitespaceByLine(const QString& text);

// Appends text[start, end) without its trailing blanks and tabs.
void AppendLineWithoutTrailingWhitespace(QString& builder, const QString& text, qsizetype start, qsizetype end);

}  // namespace ZavikBasic::Ide
