/*
 * Parses the help text file line by line into groups of function entries, constant-page entries
 * and record entries. A Parser reads the lines in order: "== " opens a group, while "@@ ", "## "
 * and "%% " open a function, constant or record entry. Inside an entry the text moves from
 * description to "example:" and then to "output:". Finish closes the current entry, checks that it
 * has a name, a description and an example, and files it by kind; any format fault throws
 * HelpTextError carrying the line number.
 */
#include "SystemFunctionHelpText.h"

namespace ZavikBasic::HelpGen {

namespace {

[[noreturn]] void Fail(int lineNumber, const QString& message) {
    throw HelpTextError(QStringLiteral("line %1: %2").arg(lineNumber).arg(message).toStdString());
}

// Trailing blank lines of an example or output block are not part of it.
QString JoinBlock(QStringList lines) {
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

class Parser {
public:
    SystemFunctionHelpText Run(const QString& text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Line numbers are 1-based, and '\r' is dropped so CRLF files parse like LF files; the
        // Finish after the loop files the last entry.
        for (int i = 0; i < lines.size(); ++i) Line(i + 1, QString(lines[i]).remove(QLatin1Char('\r')));
        Finish();
        return std::move(m_result);
    }

private:
    enum class Part { None, Description, Example, Output };
    enum class Kind { Function, Constants, Record };

    void Line(int number, const QString& line) {
        if (line.startsWith(QLatin1Char(';'))) return;  // ';' starts no line of a program or its output
        if (line.startsWith(QLatin1String("== "))) {
            // Finishing first files the open entry under the group that was current when it was
            // written.
            Finish();
            m_result.Groups.push_back(HelpGroup{line.mid(3).trimmed(), {}});
            return;
        }
        if (line.startsWith(QLatin1String("@@ ")) || line.startsWith(QLatin1String("## ")) ||
            line.startsWith(QLatin1String("%% "))) {
            Finish();
            m_kind = line.startsWith(QLatin1String("## "))   ? Kind::Constants
                     : line.startsWith(QLatin1String("%% ")) ? Kind::Record
                                                             : Kind::Function;
            // Constant and record entries need no group; only function entries go into
            // Groups.back(), which must exist.
            if (m_kind == Kind::Function && m_result.Groups.empty())
                Fail(number, QStringLiteral("entry before the first group"));
            // The name is everything after the three-character marker, trimmed; LineNumber lets
            // later errors point at the entry's header.
            m_entry = HelpEntry{line.mid(3).trimmed(), number, {}, {}, {}};
            m_part = Part::Description;
            return;
        }
        // Between entries only blank lines are allowed; a group heading leaves m_part at None
        // through Finish, so text directly after "== " fails.
        if (m_part == Part::None) {
            if (!line.trimmed().isEmpty()) Fail(number, QStringLiteral("text outside an entry"));
            return;
        }
        // Markers must match the whole line exactly; the checks allow one example after the
        // description and output only after it.
        if (line == QLatin1String("example:")) {
            if (m_part != Part::Description) Fail(number, QStringLiteral("a second example"));
            m_part = Part::Example;
            return;
        }
        if (line == QLatin1String("output:")) {
            if (m_part != Part::Example) Fail(number, QStringLiteral("output without an example"));
            m_part = Part::Output;
            return;
        }
        switch (m_part) {
        case Part::Description:
            if (line.startsWith(QLatin1String("field "))) {
                if (m_kind != Kind::Record) Fail(number, QStringLiteral("a field outside a record entry"));
                // The first colon splits the name from its meaning: "field X: the left edge" gives
                // ("X", "the left edge"); the field line also ends any open paragraph.
                const qsizetype colon = line.indexOf(QLatin1Char(':'));
                if (colon < 0 || line.mid(colon + 1).trimmed().isEmpty())
                    Fail(number, QStringLiteral("a field without its meaning"));
                m_entry.Fields.emplace_back(line.mid(6, colon - 6).trimmed(), line.mid(colon + 1).trimmed());
                m_paragraphOpen = false;
            } else if (line.trimmed().isEmpty()) {
                m_paragraphOpen = false;
            } else if (m_paragraphOpen) {
                // Consecutive non-blank lines are joined with single spaces into one paragraph,
                // and a blank line ends it.
                m_entry.Paragraphs.last() += QLatin1Char(' ') + line.trimmed();
            } else {
                m_entry.Paragraphs.append(line.trimmed());
                m_paragraphOpen = true;
            }
            break;
        // Example and output lines are kept verbatim, indentation included; JoinBlock trims only
        // trailing blank lines.
        case Part::Example: m_example.append(line); break;
        case Part::Output: m_output.append(line); break;
        case Part::None: break;
        }
    }

    void Finish() {
        // Finish runs at every marker and at the end of the text, so with no open entry it must do
        // nothing.
        if (m_part == Part::None) return;
        m_entry.Example = JoinBlock(m_example);
        m_entry.Output = JoinBlock(m_output);
        if (m_entry.Name.isEmpty()) Fail(m_entry.LineNumber, QStringLiteral("an entry without a name"));
        if (m_entry.Paragraphs.isEmpty())
            Fail(m_entry.LineNumber, m_entry.Name + QStringLiteral(" has no description"));
        if (m_entry.Example.isEmpty()) Fail(m_entry.LineNumber, m_entry.Name + QStringLiteral(" has no example"));
        switch (m_kind) {
        case Kind::Constants: m_result.ConstantPages.push_back(std::move(m_entry)); break;
        case Kind::Record: m_result.RecordPages.push_back(std::move(m_entry)); break;
        // Groups.back() exists here because Line rejects a function entry before the first group.
        case Kind::Function: m_result.Groups.back().Entries.push_back(std::move(m_entry)); break;
        }
        // The state is reset for the next entry; m_kind is left as is, since each entry header
        // sets it again.
        m_entry = HelpEntry{};
        m_example.clear();
        m_output.clear();
        m_part = Part::None;
        m_paragraphOpen = false;
    }

    SystemFunctionHelpText m_result;
    HelpEntry m_entry;
    QStringList m_example;
    QStringList m_output;
    Part m_part = Part::None;
    bool m_paragraphOpen = false;
    Kind m_kind = Kind::Function;
};

}  // namespace

SystemFunctionHelpText ParseSystemFunctionHelpText(const QString& text) { return Parser().Run(text); }

}  // namespace ZavikBasic::HelpGen
