#pragma once

#include "SemanticType.h"

#include <QStringView>

namespace ZavikBasic::Compiler {

class IdentifierTypeFacts {
public:
    IdentifierTypeFacts() = delete;

    // The type that a name's last character gives: ! Float, # Double, $ String, % Integer;
    // anything else (and an empty or blank name) Unknown.
    static eSemanticType GetTypeFromIdentifierSuffix(QStringView name);
};

}  // namespace ZavikBasic::Compiler
