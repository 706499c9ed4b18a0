// Calls of the system functions: the runtime function's name and the arguments converted to
// the overload that has as many parameters as the call has arguments. Free and the array
// functions have forms of their own.

#include "CEmitterState.h"

#include "compiler/semantic/SystemFunctionFacts.h"
#include "compiler/syntax/SyntaxTree.h"

namespace ZavikBasic::Compiler {

QString CEmitter::State::GetSystemFunctionName(eSystemFunction function) {
    return SystemFunctionFacts::GetRuntimeSymbol(function);
}

QStringList CEmitter::State::EmitSystemFunctionArguments(const BoundSystemFunctionCallExpression& call) {
    const auto& arguments = *call.Arguments;
    const SystemFunctionSignature* overload = nullptr;
    for (const SystemFunctionSignature& signature : *SystemFunctionFacts::GetSignatures(call.Function)) {
        if (signature.Parameters->size() == arguments.size()) {
            overload = &signature;
            break;
        }
    }
    QStringList texts;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (overload)
            texts.push_back(EmitCoercedExpression(arguments[i], overload->Parameters->at(i).Type, std::nullopt));
        else
            texts.push_back(EmitExpression(arguments[i]));
    }
    return texts;
}

QString CEmitter::State::EmitSystemFunctionCall(const BoundSystemFunctionCallExpression& call) {
    switch (call.Function) {
    case eSystemFunction::Free: return EmitFreeObjectCall(call);
    case eSystemFunction::ArrayLen: return EmitArrayLenExpression(call);
    case eSystemFunction::Resize: return EmitResizeCall(call);
    case eSystemFunction::LoadImagePixels: return EmitLoadImagePixelsCall(call);
    case eSystemFunction::UpdateImagePixels: return EmitUpdateImagePixelsCall(call);
    case eSystemFunction::Str:
        // A 64-bit Integer does not fit a double: its text comes from the integer itself.
        if (call.Arguments->size() == 1) {
            const BoundExpressionPtr& value = call.Arguments->front();
            if (value->Type == eSemanticType::Integer || value->Type == eSemanticType::Enum)
                return QStringLiteral("ZavikBasicRuntime_StrInteger(") +
                       EmitCoercedExpression(value, eSemanticType::Integer, std::nullopt) + QLatin1Char(')');
        }
        [[fallthrough]];
    default:
        return GetSystemFunctionName(call.Function) + QLatin1Char('(') +
               EmitSystemFunctionArguments(call).join(QStringLiteral(", ")) + QLatin1Char(')');
    }
}

}  // namespace ZavikBasic::Compiler
