#pragma once
// The written half of the system-function help pages (help/system-functions.txt): a
// description and an example per function, grouped for the index page, and the texts of
// the runtime-constant pages. The format is described at the top of that file.

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ZavikBasic::HelpGen {

struct HelpEntry {
    QString Name;  // a function's display name ("Left$") or a constant page's slug
    int LineNumber = 0;
    QStringList Paragraphs;  // plain text with `code` spans
    QString Example;         // program text, lines joined with "\n"
    QString Output;          // what the example prints; empty when it prints nothing checked
    // A record page's fields: (name, meaning) in the order written.
    std::vector<std::pair<QString, QString>> Fields;
};

struct HelpGroup {
    QString Title;
    std::vector<HelpEntry> Entries;
};

struct SystemFunctionHelpText {
    std::vector<HelpGroup> Groups;         // function entries ("@@ Name")
    std::vector<HelpEntry> ConstantPages;  // constant page entries ("## slug")
    std::vector<HelpEntry> RecordPages;    // built-in record entries ("%% TypeName")
};

// A fault of the data file, with its line.
class HelpTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

SystemFunctionHelpText ParseSystemFunctionHelpText(const QString& text);

}  // namespace ZavikBasic::HelpGen
