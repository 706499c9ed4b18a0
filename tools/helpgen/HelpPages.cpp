#include "HelpPages.h"

#include "compiler/semantic/BuiltInRecordTypes.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include <QRegularExpression>
#include <QStringList>
#include <variant>

namespace ZavikBasic::HelpGen {

using Compiler::eSemanticType;
using Compiler::SystemFunctionFacts;
using Compiler::SystemFunctionParameter;

namespace {

// Prefix of the function, record and constant page addresses; slugs are appended to it directly,
// which is why it ends with '/'.
const QString FunctionAddress = QStringLiteral("help://system-functions/");

// Only the title is escaped here; the body is pasted in as is, so it must already be well-formed
// markup built by the helpers below.
QString Page(const QString& title, const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html>\n<head><title>") + EscapeXml(title) +
           QStringLiteral("</title></head>\n<body>\n") + body + QStringLiteral("</body>\n</html>\n");
}

// Content is not escaped, so callers pass either markup or text that has already gone through
// EscapeXml; the trailing newline keeps the generated source readable line by line.
QString Element(const char* name, const QString& content) {
    const QString tag = QLatin1String(name);
    return QLatin1Char('<') + tag + QLatin1Char('>') + content + QStringLiteral("</") + tag + QStringLiteral(">\n");
}

// Both the address and the text are escaped; an empty address, as IndexPage gives for a name it
// cannot resolve, still produces an anchor with an empty href.
QString Link(const QString& address, const QString& text) {
    return QStringLiteral("<a href=\"") + EscapeXml(address) + QStringLiteral("\">") + EscapeXml(text) +
           QStringLiteral("</a>");
}

// Joins escaped code spans as an English list: one name gives a single span, and ["A","B","C"]
// gives "<code>A</code>, <code>B</code> and <code>C</code>"; an empty list gives an empty string.
QString CodeList(const QStringList& names) {
    QStringList codes;
    for (const QString& name : names) codes << QStringLiteral("<code>") + EscapeXml(name) + QStringLiteral("</code>");
    if (codes.size() < 2) return codes.join(QString());
    return codes.mid(0, codes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + codes.last();
}

// Where the files an example loads come from: the system's fonts, or files of the reader's
// own beside the program.
QString FileNote(const QString& example) {
    QStringList system;
    QStringList own;
    // A name with a leading '/' counts as a system path and anything else as a file of the
    // reader's own, so "/a.ttf" lands in system and "hero.png" in own.
    for (const QString& file : LoadedFiles(example)) (file.startsWith(QLatin1Char('/')) ? system : own) << file;
    QString html;
    // The verb and pronoun follow the count, so one file reads "is" or "it" and several read "are"
    // or "them".
    if (!system.isEmpty())
        html += Element("p", CodeList(system) + (system.size() > 1 ? QStringLiteral(" are") : QStringLiteral(" is")) +
                                 QStringLiteral(" on every system with the DejaVu fonts (the package fonts-dejavu-core "
                                                "puts them there). Any TrueType font file works the same way."));
    if (!own.isEmpty())
        html += Element(
            "p",
            CodeList(own) + (own.size() > 1 ? QStringLiteral(" are files") : QStringLiteral(" is a file")) +
                QStringLiteral(" of your own: put ") +
                (own.size() > 1 ? QStringLiteral("them") : QStringLiteral("it")) +
                QStringLiteral(" in the folder of the program's source file. The IDE builds and starts the program "
                               "there, and a relative name is found in the current folder."));
    return html;
}

// The example and, when it prints, its output block right after it.
// Sections of a reference page are small headings: the page stays short enough to take in.
QString ExampleBlocks(const HelpEntry& entry) {
    // The file note follows the example directly and is empty when the example loads nothing by
    // name.
    QString html =
        Element("h3", QStringLiteral("Example")) + Element("pre", EscapeXml(entry.Example)) + FileNote(entry.Example);
    // An entry whose example prints nothing checked has an empty Output, so the output heading and
    // block are skipped; the "output" class keeps this block distinct from the example's pre.
    if (!entry.Output.isEmpty())
        html += Element("p", QStringLiteral("Output:")) + QStringLiteral("<pre class=\"output\">") +
                EscapeXml(entry.Output) + QStringLiteral("</pre>\n");
    return html;
}

// Only the five scalar types get a name; any other type, Void included, yields an empty string,
// and FunctionPage reads that empty result as "no Returns line".
QString TypeText(eSemanticType type) {
    switch (type) {
    case eSemanticType::Boolean: return QStringLiteral("Boolean");
    case eSemanticType::Double: return QStringLiteral("Double");
    case eSemanticType::Float: return QStringLiteral("Float");
    case eSemanticType::Integer: return QStringLiteral("Integer");
    case eSemanticType::String: return QStringLiteral("String");
    default: return QString();
    }
}

// Unknown and UserDefined are tested before the rank, so an Unknown parameter always reads as an
// array of any type, and only the scalar types reach the rank check.
QString ParameterTypeText(const SystemFunctionParameter& parameter) {
    if (parameter.Type == eSemanticType::Unknown) return QStringLiteral("an array of any type");
    if (parameter.Type == eSemanticType::UserDefined) return QStringLiteral("an object of any Type");
    if (parameter.ArrayRank > 0) return QStringLiteral("an array of ") + TypeText(parameter.Type);
    return TypeText(parameter.Type);
}

// A user-defined result shows the record name the facts give, or "an object" when they give none;
// every other type goes through TypeText.
QString ResultText(Compiler::eSystemFunction function) {
    const eSemanticType type = SystemFunctionFacts::GetResultType(function);
    if (type == eSemanticType::UserDefined)
        return SystemFunctionFacts::GetResultUserDefinedTypeName(function).value_or(QStringLiteral("an object"));
    return TypeText(type);
}

// One line per overload: a call for a function with a result, a statement otherwise.
QString SyntaxLines(Compiler::eSystemFunction function) {
    // hasResult is decided once for the function, so every overload takes the same form.
    const QString name = SystemFunctionFacts::GetDisplayName(function);
    const bool hasResult = SystemFunctionFacts::GetResultType(function) != eSemanticType::Void;
    QStringList lines;
    // For parameters a and b of a function F, a function with a result gives "F(a, b)"; a
    // statement gives "F a, b", or just "F" when that overload takes no arguments.
    for (const auto& signature : *SystemFunctionFacts::GetSignatures(function)) {
        QStringList names;
        for (const SystemFunctionParameter& parameter : *signature.Parameters) names.append(parameter.Name);
        const QString arguments = names.join(QStringLiteral(", "));
        if (hasResult)
            lines.append(name + QLatin1Char('(') + arguments + QLatin1Char(')'));
        else
            lines.append(arguments.isEmpty() ? name : name + QLatin1Char(' ') + arguments);
    }
    // The lines are joined with newlines for a single pre block; FunctionPage escapes the whole
    // result.
    return lines.join(QLatin1Char('\n'));
}

// Table cells hold plain text: the viewer shows an element inside a cell as a block of its own.
QString ParameterTable(Compiler::eSystemFunction function) {
    QStringList seen;
    QString rows;
    for (const auto& signature : *SystemFunctionFacts::GetSignatures(function)) {
        for (const SystemFunctionParameter& parameter : *signature.Parameters) {
            if (seen.contains(parameter.Name)) continue;
            seen.append(parameter.Name);
            rows += QStringLiteral("<tr><td>") + EscapeXml(parameter.Name) + QStringLiteral("</td><td>") +
                    EscapeXml(ParameterTypeText(parameter)) + QStringLiteral("</td></tr>\n");
        }
    }
    // When no overload takes a parameter, both the heading and the table are left out.
    if (rows.isEmpty()) return QString();
    return Element("h3", QStringLiteral("Parameters")) +
           QStringLiteral("<table>\n<tr><th>Name</th><th>Type</th></tr>\n") + rows + QStringLiteral("</table>\n");
}

// Renders a default value in the language's own spelling: booleans as True or False, numbers
// through QString::number, and strings inside double quotes; a value holding an alternative other
// than these four would make std::get throw.
QString LiteralText(const Compiler::LiteralValue& value) {
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? QStringLiteral("True") : QStringLiteral("False");
    if (const double* number = std::get_if<double>(&value)) return QString::number(*number);
    if (const qint64* integer = std::get_if<qint64>(&value)) return QString::number(*integer);
    return QLatin1Char('"') + std::get<QString>(value) + QLatin1Char('"');
}

// The values that the shorter overloads give the parameters they leave out.
QString DefaultsParagraph(Compiler::eSystemFunction function) {
    // The last signature is taken as the longest, and its parameter names label the defaults.
    const auto& signatures = *SystemFunctionFacts::GetSignatures(function);
    const auto& longest = *signatures.back().Parameters;
    QStringList defaults;
    for (const auto& signature : signatures) {
        // For each overload, the completion maps positions of the full parameter list either to an
        // argument the caller wrote (WrittenIndex of zero or more) or to a default value.
        const auto& completion =
            SystemFunctionFacts::GetArgumentCompletion(function, std::int32_t(signature.Parameters->size()));
        // Bounded by both sizes, so a completion longer than the last signature's list is cut off.
        // For example, with overloads (a) and (a, b) where b defaults to 0, the one-argument
        // completion leaves b unwritten, which yields "b = 0" once.
        for (std::size_t i = 0; i < completion.size() && i < longest.size(); ++i) {
            if (completion[i].WrittenIndex >= 0) continue;
            const QString text = longest[i].Name + QStringLiteral(" = ") + LiteralText(completion[i].DefaultValue);
            if (!defaults.contains(text)) defaults.append(text);
        }
    }
    if (defaults.isEmpty()) return QString();
    // The joined list is escaped as a whole, so the quotes around string defaults become &quot; in
    // the markup.
    return Element("p", QStringLiteral("Arguments left out take these values: ") +
                            EscapeXml(defaults.join(QStringLiteral(", "))) + QLatin1Char('.'));
}

// The first sentence of a description, for the index.
QString Summary(const HelpEntry& entry) {
    // The parser refuses entries without paragraphs, so first() has an element to return for
    // parsed entries.
    const QString& text = entry.Paragraphs.first();
    const qsizetype end = text.indexOf(QStringLiteral(". "));
    // Cuts after the first period followed by a space and keeps the period: "Returns the root.
    // Fails below zero." gives "Returns the root."; text with no such period is returned whole.
    return end < 0 ? text : text.left(end + 1);
}

QString RecordLink(const QString& typeName) {
    // Link text reads "The X record" and points at the record's slug page under the function
    // address.
    return Link(FunctionAddress + RecordSlug(typeName), QStringLiteral("The ") + typeName + QStringLiteral(" record"));
}

QString FieldTypeText(const Compiler::FieldSymbol& field) {
    // A record-typed field shows the record's name and any other field its scalar type; a rank
    // above zero adds "Array of " whatever the rank is.
    const QString element = field.UserDefinedTypeName ? *field.UserDefinedTypeName : TypeText(field.Type);
    return field.ArrayRank > 0 ? QStringLiteral("Array of ") + element : element;
}

QString ValueText(const QString& value) {
    // Hex values written in C form are shown in the language's &H form, so "0x1f" becomes "&H1F";
    // decimal and other text is left as written.
    if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return QStringLiteral("&H") + value.mid(2).toUpper();
    return value;
}

}  // namespace

const std::vector<ConstantPageSpec>& ConstantPageSpecs() {
    // The order of the specs sets the order of the constant links on the index and function pages;
    // each Tables entry pairs a heading with an enum name, and ConstantPage matches them to its
    // tables argument by position.
    static const std::vector<ConstantPageSpec> specs{
        {QStringLiteral("keyboard-constants"),
         QStringLiteral("Keyboard constants"),
         QStringLiteral("KEY_"),
         {{QStringLiteral("Keys"), QStringLiteral("ZavikBasicScancode")}}},
        {QStringLiteral("controller-constants"),
         QStringLiteral("Controller constants"),
         QStringLiteral("JOY_"),
         {{QStringLiteral("Buttons"), QStringLiteral("ZavikBasicJoyButton")},
          {QStringLiteral("Axes"), QStringLiteral("ZavikBasicJoyAxis")}}},
        {QStringLiteral("blend-mode-constants"),
         QStringLiteral("Blend mode constants"),
         QStringLiteral("BLEND_"),
         {{QStringLiteral("Blend modes"), QStringLiteral("ZavikBasicBlendMode")}}},
        {QStringLiteral("scale-mode-constants"),
         QStringLiteral("Scale mode constants"),
         QStringLiteral("SCALE_"),
         {{QStringLiteral("Scale modes"), QStringLiteral("ZavikBasicScaleMode")}}},
    };
    return specs;
}

// Escapes the four characters that matter in element content and in double-quoted attributes;
// apostrophes pass through, which is enough for the double-quoted attributes this file writes.
QString EscapeXml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString InlineText(const QString& text) {
    // Splitting on backticks puts the code spans at odd indices: "use `Sqrt` here" gives ["use ",
    // "Sqrt", " here"] and then "use <code>Sqrt</code> here"; a lone backtick turns the rest of
    // the text into a code span.
    const QStringList pieces = text.split(QLatin1Char('`'));
    QString html;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        html += i % 2 == 1 ? QStringLiteral("<code>") + EscapeXml(pieces[i]) + QStringLiteral("</code>")
                           : EscapeXml(pieces[i]);
    return html;
}

QString RecordSlug(const QString& typeName) {
    QString slug;
    for (qsizetype i = 0; i < typeName.size(); ++i) {
        // A hyphen goes before a capital that follows a lowercase letter, and every character is
        // lowered: "TiledMap" gives "tiled-map", while runs of capitals stay joined, so "ABCType"
        // gives "abctype".
        if (i > 0 && typeName[i].isUpper() && typeName[i - 1].isLower()) slug += QLatin1Char('-');
        slug += typeName[i].toLower();
    }
    return slug;
}

QStringList RecordsUsedBy(Compiler::eSystemFunction function, const HelpEntry& entry) {
    // The paragraphs and the example are searched together as one text.
    const QString text = entry.Paragraphs.join(QLatin1Char(' ')) + QLatin1Char('\n') + entry.Example;
    const QString result = SystemFunctionFacts::GetResultUserDefinedTypeName(function).value_or(QString());
    QStringList names;
    for (const Compiler::TypeSymbol& type : Compiler::BuiltInRecordTypes()) {
        const QRegularExpression word(QStringLiteral("\\b") + type.Name + QStringLiteral("\\b"));
        // Whole-word matching keeps a record name from matching inside a longer word, and the
        // record that the function returns is always included even when unmentioned; walking
        // BuiltInRecordTypes yields declaration order with no duplicates.
        if (type.Name == result || word.match(text).hasMatch()) names << type.Name;
    }
    return names;
}

QStringList LoadedFiles(const QString& example) {
    // Built once, because it is static. It captures the first string literal after one of the
    // loading calls, with or without an opening parenthesis and in any letter case, so
    // LoadImage("a.png") and loadsfx "b.wav" both yield their files.
    static const QRegularExpression load(
        QStringLiteral(
            R"re(\b(LoadImage|LoadImagePixels|LoadSprite|LoadFont|LoadSfx|LoadTiledMap|PlayBGM|PlayVideo)\s*\(?\s*"([^"]+)")re"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    for (auto it = load.globalMatch(example); it.hasNext();) {
        const QString file = it.next().captured(2);
        // A file that is loaded twice is listed once, in the order first seen.
        if (!files.contains(file)) files << file;
    }
    return files;
}

// Sections come in a fixed order: title, paragraphs, syntax, parameters, defaults, Returns
// (skipped when the function gives nothing), example, then See also.
QString FunctionPage(Compiler::eSystemFunction function, const HelpEntry& entry) {
    const QString name = SystemFunctionFacts::GetDisplayName(function);
    QString body = Element("h1", EscapeXml(name));
    for (const QString& paragraph : entry.Paragraphs) body += Element("p", InlineText(paragraph));
    body += Element("h3", QStringLiteral("Syntax")) + QStringLiteral("<pre class=\"syntax\">") +
            EscapeXml(SyntaxLines(function)) + QStringLiteral("</pre>\n");
    body += ParameterTable(function);
    body += DefaultsParagraph(function);
    const QString result = ResultText(function);
    if (!result.isEmpty())
        body += Element("p", QStringLiteral("Returns: <b>") + EscapeXml(result) + QStringLiteral("</b>"));
    body += ExampleBlocks(entry);

    body += Element("h3", QStringLiteral("See also"));
    QString links;
    // A constant page is linked when its prefix occurs anywhere in this text as a plain substring,
    // so KEY_A inside the example is enough to link the keyboard page.
    const QString description = entry.Paragraphs.join(QLatin1Char(' ')) + entry.Example;
    for (const ConstantPageSpec& spec : ConstantPageSpecs())
        if (description.contains(spec.NamePrefix))
            links += Element("li", Link(FunctionAddress + spec.Slug, spec.Title));
    for (const QString& record : RecordsUsedBy(function, entry)) links += Element("li", RecordLink(record));
    // The two fixed links close every function page, after the constant and record links.
    links += Element("li", Link(QStringLiteral("help://system-functions"), QStringLiteral("All system functions")));
    links += Element("li", Link(QStringLiteral("help://language-reference/imports-and-system-functions"),
                                QStringLiteral("Calling system functions")));
    body += Element("ul", QLatin1Char('\n') + links);
    return Page(name, body);
}

// The page is laid out as a fixed introduction, the constant-page links and the record links, then
// one heading and list per group in the order of the help file.
QString IndexPage(const SystemFunctionHelpText& text) {
    QString body = Element("h1", QStringLiteral("System functions"));
    body += Element(
        "p",
        QStringLiteral(
            "System functions are built into the language: every program can call them without an Import. "
            "Functions that give a value are called with parentheses, <code>Sqrt(2)</code>; the others are statements, "
            "<code>DrawLine 0, 0, 100, 50</code>. A name that ends with <code>$</code>, <code>#</code> or "
            "<code>!</code> "
            "must be written with it: <code>Left$(name$, 3)</code>, <code>Rnd!(10)</code>."));
    QString constants;
    for (const ConstantPageSpec& spec : ConstantPageSpecs())
        constants += Element("li", Link(FunctionAddress + spec.Slug, spec.Title));
    body += Element("p", QStringLiteral("The runtime's constants are listed on their own pages:"));
    body += Element("ul", QLatin1Char('\n') + constants);
    QString records;
    // The map first: the records it holds follow it.
    const auto& types = Compiler::BuiltInRecordTypes();
    for (auto type = types.rbegin(); type != types.rend(); ++type) records += Element("li", RecordLink(type->Name));
    body += Element("p", QStringLiteral("The records that the tiled-map functions give, with all of their fields:"));
    body += Element("ul", QLatin1Char('\n') + records);
    body += Element("p", QStringLiteral("How calls work, and which names system functions keep for themselves: ") +
                             Link(QStringLiteral("help://language-reference/imports-and-system-functions"),
                                  QStringLiteral("Imports and system functions")) +
                             QLatin1Char('.'));
    for (const HelpGroup& group : text.Groups) {
        body += Element("h2", EscapeXml(group.Title));
        QString items;
        for (const HelpEntry& entry : group.Entries) {
            Compiler::eSystemFunction function{};
            // An entry whose name is no known function gets an empty address, so it is still
            // listed with its summary; function is initialized only to serve as the out parameter.
            const QString address = SystemFunctionFacts::TryGetFunction(entry.Name, function)
                                        ? FunctionAddress + SystemFunctionFacts::GetHelpSlug(function)
                                        : QString();
            items += Element("li", Link(address, entry.Name) + QStringLiteral(": ") + InlineText(Summary(entry)));
        }
        body += Element("ul", QLatin1Char('\n') + items);
    }
    return Page(QStringLiteral("System functions"), body);
}

// Fields follow the type's own declaration order, not the order written in the entry, and each one
// takes its meaning from the entry by name.
QString RecordPage(const Compiler::TypeSymbol& type, const HelpEntry& entry, const QStringList& usedBy) {
    QString body = Element("h1", EscapeXml(type.Name));
    for (const QString& paragraph : entry.Paragraphs) body += Element("p", InlineText(paragraph));
    body += Element("h3", QStringLiteral("Fields"));
    QString rows;
    QStringList related;
    for (const Compiler::FieldSymbol& field : *type.Fields) {
        QString meaning;  // plain text: the viewer shows an element in a cell as a block of its own
        // If a name is written twice, the last meaning wins; a field with no written meaning gets
        // an empty cell.
        for (const auto& [name, text] : entry.Fields)
            if (name == field.Name) meaning = text;
        rows += QStringLiteral("<tr><td>") + EscapeXml(field.Name) + QStringLiteral("</td><td>") +
                EscapeXml(FieldTypeText(field)) + QStringLiteral("</td><td>") +
                EscapeXml(meaning.remove(QLatin1Char('`'))) + QStringLiteral("</td></tr>\n");
        // related first gathers the record types that this record's fields hold, each once, and is
        // extended further down with the records that hold this one.
        if (field.UserDefinedTypeName && !related.contains(*field.UserDefinedTypeName))
            related << *field.UserDefinedTypeName;
    }
    body += QStringLiteral("<table>\n<tr><th>Field</th><th>Type</th><th>Meaning</th></tr>\n") + rows +
            QStringLiteral("</table>\n");
    body += ExampleBlocks(entry);
    body += Element("h3", QStringLiteral("See also"));
    QString links;
    // Names in usedBy that do not resolve to a function are skipped without a link.
    for (const QString& name : usedBy) {
        Compiler::eSystemFunction function{};
        if (SystemFunctionFacts::TryGetFunction(name, function))
            links += Element("li", Link(FunctionAddress + SystemFunctionFacts::GetHelpSlug(function), name));
    }
    // The records it holds and the records that hold it.
    for (const Compiler::TypeSymbol& other : Compiler::BuiltInRecordTypes()) {
        // UserDefinedTypeName is an optional compared with a string, so only fields that have a
        // record type equal to this one match.
        for (const Compiler::FieldSymbol& field : *other.Fields)
            if (field.UserDefinedTypeName == type.Name && !related.contains(other.Name)) related << other.Name;
    }
    for (const QString& name : related) links += Element("li", RecordLink(name));
    links += Element(
        "li", Link(QStringLiteral("help://language-reference/types-and-objects"), QStringLiteral("Types and objects")));
    links += Element("li", Link(QStringLiteral("help://system-functions"), QStringLiteral("All system functions")));
    body += Element("ul", QLatin1Char('\n') + links);
    return Page(type.Name + QStringLiteral(" record"), body);
}

// Tables are paired with spec.Tables by position and the shorter list sets the count, so extras on
// either side are not shown; an empty member list still gets its heading and a header-only table.
QString ConstantPage(const ConstantPageSpec& spec, const HelpEntry& entry,
                     const std::vector<std::vector<EnumMember>>& tables) {
    QString body = Element("h1", EscapeXml(spec.Title));
    for (const QString& paragraph : entry.Paragraphs) body += Element("p", InlineText(paragraph));
    for (std::size_t i = 0; i < spec.Tables.size() && i < tables.size(); ++i) {
        body += Element("h2", EscapeXml(spec.Tables[i].first));
        QString rows;
        for (const EnumMember& member : tables[i])
            rows += QStringLiteral("<tr><td>") + EscapeXml(member.Name) + QStringLiteral("</td><td>") +
                    EscapeXml(ValueText(member.Value)) + QStringLiteral("</td></tr>\n");
        body += QStringLiteral("<table>\n<tr><th>Name</th><th>Value</th></tr>\n") + rows + QStringLiteral("</table>\n");
    }
    body += ExampleBlocks(entry);
    body += Element("h3", QStringLiteral("See also"));
    body += Element("ul", QLatin1Char('\n') + Element("li", Link(QStringLiteral("help://system-functions"),
                                                                 QStringLiteral("All system functions"))));
    return Page(spec.Title, body);
}

}  // namespace ZavikBasic::HelpGen
