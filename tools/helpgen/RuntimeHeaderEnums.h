#pragma once
// The members of the C enumerations of the runtime header, with their values as written,
// so that the constant pages show what programs actually get.

#include <QString>
#include <vector>

namespace ZavikBasic::HelpGen {

struct EnumMember {
    QString Name;
    QString Value;  // as the header writes it ("0x41", "1")
};

// The members of `enum NAME { ... }` in the header text, in order; empty when there is none.
std::vector<EnumMember> ReadHeaderEnum(const QString& headerText, const QString& enumName);

}  // namespace ZavikBasic::HelpGen
