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

// The runtime function's name, made once per function: calls are frequent.
const QString& CEmitter::State::RuntimeFunctionName(eSystemFunction function) {
    const std::size_t index = std::size_t(function);
    if (index >= m_runtimeFunctionNames.size()) m_runtimeFunctionNames.resize(index + 1);
    QString& name = m_runtimeFunctionNames[index];
    if (name.isNull()) name = GetSystemFunctionName(function);
    return name;
}

// The arguments separated by commas, each converted to the overload's parameter type.
void CEmitter::State::EmitSystemFunctionArguments(const BoundSystemFunctionCallExpression& call) {
    const auto& arguments = *call.Arguments;
    const SystemFunctionSignature* overload = SystemFunctionFacts::FindOverload(call.Function, arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) m_out << u", ";
        if (overload)
            EmitCoercedExpression(arguments[i], overload->Parameters->at(i).Type, std::nullopt);
        else
            EmitExpression(arguments[i]);
    }
}

void CEmitter::State::EmitSystemFunctionCall(const BoundSystemFunctionCallExpression& call) {
    switch (call.Function) {
    case eSystemFunction::Free: EmitFreeObjectCall(call); return;
    case eSystemFunction::ArrayLen: m_out << EmitArrayLenExpression(call); return;
    case eSystemFunction::Resize: m_out << EmitResizeCall(call); return;
    case eSystemFunction::LoadImagePixels: m_out << EmitLoadImagePixelsCall(call); return;
    case eSystemFunction::UpdateImagePixels: m_out << EmitUpdateImagePixelsCall(call); return;
    case eSystemFunction::Str:
        // A 64-bit Integer does not fit a double: its text comes from the integer itself.
        if (call.Arguments->size() == 1) {
            const BoundExpressionPtr& value = call.Arguments->front();
            if (value->Type == eSemanticType::Integer || value->Type == eSemanticType::Enum) {
                m_out << u"ZavikBasicRuntime_StrInteger(";
                EmitCoercedExpression(value, eSemanticType::Integer, std::nullopt);
                m_out << u')';
                return;
            }
        }
        [[fallthrough]];
    default:
        m_out << RuntimeFunctionName(call.Function) << u'(';
        EmitSystemFunctionArguments(call);
        m_out << u')';
        return;
    }
}

}  // namespace ZavikBasic::Compiler
