#pragma once
// How an entry joins the output pane's text.

#include <QString>

namespace ZavikBasic::Ide {

// The pane's text after appending the entry: one line feed before it unless the pane
// holds only white space; the entry itself unchanged, with nothing after it.
QString AppendOutputEntry(const QString& paneText, const QString& entry);

}  // namespace ZavikBasic::Ide
