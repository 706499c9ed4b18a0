#pragma once
// Runtime helpers that the editor knows beside the system-function catalogue: the names
// the colourer, the casing and the parameter hints treat like system functions.

#include "compiler/semantic/SystemFunctionFacts.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace ZavikBasic::Ide {

struct RuntimeHelperSignature {
    QString Name;
    Compiler::eSemanticType ResultType = Compiler::eSemanticType::Void;
    std::vector<Compiler::SystemFunctionParameter> Parameters;

    bool operator==(const RuntimeHelperSignature&) const = default;
};

class RuntimeHelperFacts {
public:
    RuntimeHelperFacts() = delete;
    static const std::vector<RuntimeHelperSignature>& Signatures();
    // The helper of that name ignoring case, or null.
    static const RuntimeHelperSignature* Find(QStringView name);
};

}  // namespace ZavikBasic::Ide
