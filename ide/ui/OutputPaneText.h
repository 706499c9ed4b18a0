#pragma once
// How an entry joins the output pane's text.

#include <QString>
#include <QStringView>

namespace ZavikBasic::Ide {

// Empty or only white space.
bool IsBlankOutput(QStringView text);

// What is appended for the entry: a line feed before it unless the pane is blank, then the
// entry unchanged, with nothing after it.
QString OutputEntryText(bool paneIsBlank, const QString& entry);

// The pane's text after appending the entry.
QString AppendOutputEntry(const QString& paneText, const QString& entry);

}  // namespace ZavikBasic::Ide
