/*
 * Maps an identifier's last character to the semantic type its suffix declares.
 */
#include "IdentifierTypeFacts.h"

namespace ZavikBasic::Compiler {

eSemanticType IdentifierTypeFacts::GetTypeFromIdentifierSuffix(QStringView name) {
    // Blank names stop here, so back() never reads an empty view.
    if (name.trimmed().isEmpty()) return eSemanticType::Unknown;
    switch (name.back().unicode()) {
    case u'!': return eSemanticType::Float;
    case u'#': return eSemanticType::Double;
    case u'$': return eSemanticType::String;
    case u'%': return eSemanticType::Integer;
    default: return eSemanticType::Unknown;
    }
}

}  // namespace ZavikBasic::Compiler
