#pragma once
// The catalogue of the system functions: for every member of eSystemFunction its argument
// lists (overloads) with parameter names and types, its result, the default arguments of its
// shorter overloads, its display name and the slug of its help page. Built once on first use
// from the system-function list (compiler/syntax/SystemFunctionList.def), then only read (from
// any thread).

#include "SemanticType.h"
#include "compiler/syntax/SyntaxTree.h"
#include "compiler/syntax/Token.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ZavikBasic::Compiler {

struct SystemFunctionParameter {
    QString Name;                                 // as parameter hints show it
    eSemanticType Type = eSemanticType::Unknown;  // for an array parameter the element type
    std::int32_t ArrayRank = 0;

    bool operator==(const SystemFunctionParameter&) const = default;
    std::size_t Hash() const noexcept;
    QString ToString() const;
};

using SystemFunctionParameterList = std::shared_ptr<const std::vector<SystemFunctionParameter>>;

struct SystemFunctionSignature {
    eSystemFunction Function = eSystemFunction::Cls;
    eSemanticType ResultType = eSemanticType::Void;
    SystemFunctionParameterList Parameters;            // compared by identity
    std::optional<QString> ResultUserDefinedTypeName;  // only LoadTiledMap has one

    bool operator==(const SystemFunctionSignature&) const = default;
    std::size_t Hash() const noexcept;
    QString ToString() const;
};

using SystemFunctionSignatureList = std::shared_ptr<const std::vector<SystemFunctionSignature>>;

// Where one argument of a call completed to the longest overload comes from.
struct SystemFunctionArgumentSource {
    std::int32_t WrittenIndex = -1;  // the written argument's index; -1 for DefaultValue
    LiteralValue DefaultValue;
};

using SystemFunctionArgumentCompletion = std::vector<SystemFunctionArgumentSource>;

class SystemFunctionFacts {
public:
    SystemFunctionFacts() = delete;

    // The member's overloads in ascending parameter count; the same list on every call.
    // Throws InvalidOperationException for a value that names no member.
    static const SystemFunctionSignatureList& GetSignatures(eSystemFunction function);

    // The overload that takes exactly argumentCount arguments, or null when none does.
    static const SystemFunctionSignature* FindOverload(eSystemFunction function, std::size_t argumentCount);
    // argumentCount itself when an overload takes exactly that many, else the largest count.
    static std::int32_t GetExpectedArgumentCount(eSystemFunction function, std::int32_t argumentCount);
    static eSemanticType GetResultType(eSystemFunction function);
    static std::optional<QString> GetResultUserDefinedTypeName(eSystemFunction function);

    // How a call with argumentCount written arguments fills the longest overload's parameters, in
    // their order. Empty when nothing is to be added: the count is the longest overload's or no
    // overload's, or the overload leaves out a parameter without a default (ArrayLen's dimension).
    static const SystemFunctionArgumentCompletion& GetArgumentCompletion(eSystemFunction function,
                                                                         std::int32_t argumentCount);

    // The name as written in source, with its type suffix ("AppDir$"); never fails.
    static QString GetDisplayName(eSystemFunction function);
    // The runtime's C function that a call becomes ("ZavikBasicRuntime_Cls"); empty for ArrayLen,
    // which has none; never fails.
    static QString GetRuntimeSymbol(eSystemFunction function);
    // "load-tiled-map" for LoadTiledMap; never fails.
    static QString GetHelpSlug(eSystemFunction function);

    // Any letter case of a member name, or one of the suffixed display names exactly.
    // On false, function is Cls.
    static bool TryGetFunction(const QString& name, eSystemFunction& function);
};

}  // namespace ZavikBasic::Compiler
