#pragma once
// The value types of the language as the analyzer, the binder and the C writer see them.

#include <QString>
#include <QStringView>
#include <cstdint>

namespace ZavikBasic::Compiler {

// The member names are shown to users (navigation lists, completion), so they are exact.
enum class eSemanticType : std::int32_t {
    Unknown = 0,
    Boolean = 1,
    Double = 2,
    Enum = 3,
    Float = 4,
    Integer = 5,
    String = 6,
    UserDefined = 7,
    Void = 8,
};

// The member name ("Integer"); a value that names no member prints as its number.
QString SemanticTypeName(eSemanticType type);

namespace SemanticTypeExtensions {
// The scalar type that an `As` name denotes, ignoring case; any other name gives Unknown.
eSemanticType ToSemanticType(QStringView typeName);
}  // namespace SemanticTypeExtensions

}  // namespace ZavikBasic::Compiler
