// helpgen DATA-FILE RUNTIME-HEADER HELP-FOLDER
// Writes the generated help pages into HELP-FOLDER: system-functions.html (the index),
// system-functions/<slug>.html for every system function of the catalogue, and the
// runtime-constant pages and the pages of the built-in records beside them. Fails when the
// data file and the catalogue (or the records' fields) disagree, so the pages never drift
// from the compiler.

#include "HelpPages.h"
#include "RuntimeHeaderEnums.h"
#include "SystemFunctionHelpText.h"
#include "compiler/semantic/BuiltInRecordTypes.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

using namespace ZavikBasic;
using Compiler::eSystemFunction;
using Compiler::SystemFunctionFacts;

// Reads the whole file and decodes it as UTF-8. A file that cannot be opened throws HelpTextError,
// which main reports with exit code 1.
QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw HelpGen::HelpTextError("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

// If the file already holds exactly these bytes, nothing is written, so an unchanged page keeps
// its time stamp. Otherwise QSaveFile writes to a temporary file and commit replaces the target
// only after a complete write. A failed open, a short write or a failed commit throws and leaves
// the old page in place.
void WriteText(const QString& path, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return;  // keeps the time stamp
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw HelpGen::HelpTextError("cannot write " + path.toStdString());
}

// Runs in two phases. First it checks the data file against the catalogue, the constant specs and
// the built-in records, collecting every problem in one list. It writes nothing unless that list
// is empty. Then it writes the function pages, the constant pages and the record pages, removes
// stale pages, and writes the index last.
int Run(const QString& dataPath, const QString& headerPath, const QString& outputFolder) {
    const HelpGen::SystemFunctionHelpText text = HelpGen::ParseSystemFunctionHelpText(ReadText(dataPath));
    const QString header = ReadText(headerPath);
    QStringList problems;

    // Keyed by the function's enum value, so iterating the std::map later writes the pages in
    // ascending enum order. The pointers point into text, which lives until Run returns.
    std::map<int, const HelpGen::HelpEntry*> entries;
    for (const HelpGen::HelpGroup& group : text.Groups) {
        for (const HelpGen::HelpEntry& entry : group.Entries) {
            eSystemFunction function{};
            // A name passes only if TryGetFunction finds it and its display name is spelled
            // exactly as written. A spelling that TryGetFunction accepts but that differs from the
            // display name is still reported.
            if (!SystemFunctionFacts::TryGetFunction(entry.Name, function) ||
                SystemFunctionFacts::GetDisplayName(function) != entry.Name) {
                problems.append(QStringLiteral("line %1: '%2' is no system function as written in source")
                                    .arg(entry.LineNumber)
                                    .arg(entry.Name));
            } else if (!entries.emplace(int(function), &entry).second) {
                problems.append(
                    QStringLiteral("line %1: '%2' is described twice").arg(entry.LineNumber).arg(entry.Name));
            }
        }
    }
    // Walks every index from 0 to SystemFunctionCount - 1, so each catalogue function without an
    // entry is reported by its display name.
    for (int i = 0; i < Compiler::SystemFunctionCount; ++i)
        if (!entries.count(i))
            problems.append(
                QStringLiteral("'%1' has no description").arg(SystemFunctionFacts::GetDisplayName(eSystemFunction(i))));

    // operator[] overwrites, so with duplicate names the last entry wins here. After the loop
    // below erases each known slug, only entries that match no spec remain.
    std::map<QString, const HelpGen::HelpEntry*> constantEntries;
    for (const HelpGen::HelpEntry& entry : text.ConstantPages) constantEntries[entry.Name] = &entry;
    // One element per spec, in the same order as ConstantPageSpecs(), and within it one enum
    // member list per table. The writing loop pairs constantTables[i] with specs[i].
    std::vector<std::vector<std::vector<HelpGen::EnumMember>>> constantTables;
    for (const HelpGen::ConstantPageSpec& spec : HelpGen::ConstantPageSpecs()) {
        if (!constantEntries.count(spec.Slug))
            problems.append(QStringLiteral("no text for the page '%1'").arg(spec.Slug));
        // Erasing even a slug that was just reported as missing is harmless, because erase on an
        // absent key does nothing.
        constantEntries.erase(spec.Slug);
        auto& tables = constantTables.emplace_back();
        for (const auto& [heading, enumName] : spec.Tables) {
            tables.push_back(HelpGen::ReadHeaderEnum(header, enumName));
            // An empty member list is taken to mean that the header has no such enum.
            if (tables.back().empty())
                problems.append(QStringLiteral("the runtime header has no enum %1").arg(enumName));
        }
    }
    for (const auto& [slug, entry] : constantEntries)
        problems.append(QStringLiteral("line %1: '%2' is no constant page").arg(entry->LineNumber).arg(slug));

    // Every built-in record has its entry, and the entry describes exactly its fields.
    std::map<QString, const HelpGen::HelpEntry*> recordEntries;
    // As with the constant pages, a duplicated record name keeps only the last entry here. Erasing
    // each matched record below leaves only the names that match no built-in record.
    for (const HelpGen::HelpEntry& entry : text.RecordPages) recordEntries[entry.Name] = &entry;
    for (const Compiler::TypeSymbol& type : Compiler::BuiltInRecordTypes()) {
        const auto found = recordEntries.find(type.Name);
        if (found == recordEntries.end()) {
            problems.append(QStringLiteral("the record %1 has no description").arg(type.Name));
            continue;
        }
        QStringList described;
        for (const auto& [name, meaning] : found->second->Fields) described << name;
        QStringList fields;
        for (const Compiler::FieldSymbol& field : *type.Fields) fields << field.Name;
        // QStringList equality compares element by element, so the same fields in another order
        // are also reported. The message lists the record's real fields in order.
        if (described != fields)
            problems.append(QStringLiteral("line %1: the fields of %2 are %3, in this order")
                                .arg(found->second->LineNumber)
                                .arg(type.Name, fields.join(QStringLiteral(", "))));
        recordEntries.erase(found);
    }
    for (const auto& [name, entry] : recordEntries)
        problems.append(QStringLiteral("line %1: '%2' is no built-in record").arg(entry->LineNumber).arg(name));

    // Each problem goes to stderr prefixed with the data file path, and the exit code is 1.
    if (!problems.isEmpty()) {
        for (const QString& problem : problems)
            std::fprintf(stderr, "%s: %s\n", qPrintable(dataPath), qPrintable(problem));
        return 1;
    }

    const QString pagesFolder = outputFolder + QStringLiteral("/system-functions");
    // The mkpath result is not checked. If the folder cannot be created, the first WriteText
    // throws instead.
    QDir().mkpath(pagesFolder);
    // Collects every file name written in this run, so the stale-page sweep keeps exactly these.
    QSet<QString> written;
    for (const auto& [index, entry] : entries) {
        const auto function = eSystemFunction(index);
        const QString fileName = SystemFunctionFacts::GetHelpSlug(function) + QStringLiteral(".html");
        WriteText(pagesFolder + QLatin1Char('/') + fileName, HelpGen::FunctionPage(function, *entry));
        written.insert(fileName);
    }
    const auto& specs = HelpGen::ConstantPageSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const QString fileName = specs[i].Slug + QStringLiteral(".html");
        // Run returned earlier if any spec slug lacked an entry, so by this point find_if finds a
        // matching entry.
        const auto entry = std::find_if(text.ConstantPages.begin(), text.ConstantPages.end(),
                                        [&](const auto& e) { return e.Name == specs[i].Slug; });
        WriteText(pagesFolder + QLatin1Char('/') + fileName,
                  HelpGen::ConstantPage(specs[i], *entry, constantTables[i]));
        written.insert(fileName);
    }
    // Maps each record name to the display names of the functions whose entries use it, in
    // ascending enum order. Below, recordUsers[type.Name] yields an empty list for a record that
    // no function uses.
    std::map<QString, QStringList> recordUsers;
    for (const auto& [index, entry] : entries)
        for (const QString& record : HelpGen::RecordsUsedBy(eSystemFunction(index), *entry))
            recordUsers[record] << SystemFunctionFacts::GetDisplayName(eSystemFunction(index));
    for (const Compiler::TypeSymbol& type : Compiler::BuiltInRecordTypes()) {
        const QString fileName = HelpGen::RecordSlug(type.Name) + QStringLiteral(".html");
        // As with the constant pages, every built-in record was checked to have an entry, so
        // find_if finds one here.
        const auto entry = std::find_if(text.RecordPages.begin(), text.RecordPages.end(),
                                        [&](const auto& e) { return e.Name == type.Name; });
        WriteText(pagesFolder + QLatin1Char('/') + fileName, HelpGen::RecordPage(type, *entry, recordUsers[type.Name]));
        written.insert(fileName);
    }
    // Pages of functions that left the catalogue must not linger in the build folder.
    for (const QString& stale : QDir(pagesFolder).entryList({QStringLiteral("*.html")}, QDir::Files))
        if (!written.contains(stale)) QFile::remove(pagesFolder + QLatin1Char('/') + stale);
    // The index goes to outputFolder, not pagesFolder, so the stale-page sweep never touches it.
    WriteText(outputFolder + QStringLiteral("/system-functions.html"), HelpGen::IndexPage(text));
    return 0;
}

}  // namespace

// Exits with 2 on a wrong argument count, 1 on data problems or any std::exception (printed with
// the data file path), and 0 on success.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: helpgen DATA-FILE RUNTIME-HEADER HELP-FOLDER\n");
        return 2;
    }
    try {
        return Run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
}
