#pragma once
// The generated help pages: one per system function, the index of all functions and the
// runtime-constant pages, as XHTML that the help viewer reads (no namespace, no entities
// beyond XML's own).

#include "RuntimeHeaderEnums.h"
#include "SystemFunctionHelpText.h"
#include "compiler/semantic/SemanticModel.h"
#include "compiler/syntax/Token.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace ZavikBasic::HelpGen {

// The address and title of a constant page, and the header enumerations it lists.
struct ConstantPageSpec {
    QString Slug;
    QString Title;
    QString NamePrefix;                               // the prefix of its names, which also links function pages to it
    std::vector<std::pair<QString, QString>> Tables;  // (heading, header enum name)
};

const std::vector<ConstantPageSpec>& ConstantPageSpecs();

// Text with `code` spans as XHTML inline content.
QString InlineText(const QString& text);
QString EscapeXml(const QString& text);

// The page address below help://system-functions/ of a built-in record: "tiled-map" for TiledMap.
QString RecordSlug(const QString& typeName);
// The built-in records that a function gives or that its text names, in declaration order.
QStringList RecordsUsedBy(Compiler::eSystemFunction function, const HelpEntry& entry);
// The files that an example loads by name (images, sprites, fonts, sounds, music, videos, maps).
QStringList LoadedFiles(const QString& example);

QString FunctionPage(Compiler::eSystemFunction function, const HelpEntry& entry);
// usedBy: the display names of the functions whose pages link to the record.
QString RecordPage(const Compiler::TypeSymbol& type, const HelpEntry& entry, const QStringList& usedBy);
QString IndexPage(const SystemFunctionHelpText& text);
QString ConstantPage(const ConstantPageSpec& spec, const HelpEntry& entry,
                     const std::vector<std::vector<EnumMember>>& tables);

}  // namespace ZavikBasic::HelpGen
