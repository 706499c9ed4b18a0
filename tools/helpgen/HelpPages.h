#pragma once
// The generated help pages: one per system function, the index of all functions and the
// runtime-constant pages, as XHTML that the help viewer reads (no namespace, no entities
// beyond XML's own).

#include "RuntimeHeaderEnums.h"
#include "SystemFunctionHelpText.h"
#include "compiler/syntax/Token.h"

#include <QString>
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

QString FunctionPage(Compiler::eSystemFunction function, const HelpEntry& entry);
QString IndexPage(const SystemFunctionHelpText& text);
QString ConstantPage(const ConstantPageSpec& spec, const HelpEntry& entry,
                     const std::vector<std::vector<EnumMember>>& tables);

}  // namespace ZavikBasic::HelpGen
