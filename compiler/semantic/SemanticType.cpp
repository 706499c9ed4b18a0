/*
 * Converts between eSemanticType values and their spelled names. SemanticTypeName gives the member
 * name for display, and ToSemanticType maps an `As` type name back to one of the five scalar types
 * by comparing through NamesEqual.
 */
#include "SemanticType.h"

#include "common/Names.h"

namespace ZavikBasic::Compiler {

QString SemanticTypeName(eSemanticType type) {
    switch (type) {
    case eSemanticType::Unknown: return QStringLiteral("Unknown");
    case eSemanticType::Boolean: return QStringLiteral("Boolean");
    case eSemanticType::Double: return QStringLiteral("Double");
    case eSemanticType::Enum: return QStringLiteral("Enum");
    case eSemanticType::Float: return QStringLiteral("Float");
    case eSemanticType::Integer: return QStringLiteral("Integer");
    case eSemanticType::String: return QStringLiteral("String");
    case eSemanticType::UserDefined: return QStringLiteral("UserDefined");
    case eSemanticType::Void: return QStringLiteral("Void");
    }
    // Reached only for a value outside the enumerators; for example, eSemanticType(42) prints as
    // "42".
    return QString::number(int(type));
}

namespace SemanticTypeExtensions {

eSemanticType ToSemanticType(QStringView typeName) {
    if (NamesEqual(typeName, u"Boolean")) return eSemanticType::Boolean;
    if (NamesEqual(typeName, u"Double")) return eSemanticType::Double;
    if (NamesEqual(typeName, u"Float")) return eSemanticType::Float;
    if (NamesEqual(typeName, u"Integer")) return eSemanticType::Integer;
    if (NamesEqual(typeName, u"String")) return eSemanticType::String;
    // Enum, UserDefined, Void and Unknown are never produced from a name here, so "Void" also
    // gives Unknown.
    return eSemanticType::Unknown;
}

}  // namespace SemanticTypeExtensions

}  // namespace ZavikBasic::Compiler
