#pragma once
// Writes a bound program as one C translation unit that compiles against the runtime header
// and links with the runtime library. Every call works on a state of its own.

#include "compiler/semantic/SemanticType.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ZavikBasic::Compiler {

class TextWriter;
class BoundProgram;

class CEmitter {
public:
    CEmitter() = delete;

    struct ExternalRoutineParameterPrototype {
        eSemanticType Type = eSemanticType::Unknown;
        std::optional<QString> UserDefinedTypeName;
        std::int32_t ArrayRank = 0;

        bool operator==(const ExternalRoutineParameterPrototype&) const = default;
    };

    // A routine that the program calls but does not define.
    struct ExternalRoutinePrototype {
        QString Name;
        eSemanticType ReturnType = eSemanticType::Void;
        std::optional<QString> ReturnUserDefinedTypeName;
        std::shared_ptr<const std::vector<ExternalRoutineParameterPrototype>> Parameters;

        bool operator==(const ExternalRoutinePrototype&) const = default;
    };

    // Writes the whole translation unit of a program that ProgramCheck accepted (a program
    // it refuses may give C that does not compile). sourceFile (the main source's full path)
    // appears only in the header comment. Throws ArgumentNullException for a null writer or
    // program, ArgumentException for a blank sourceFile (before anything is written), and
    // InvalidOperationException for a bound tree that the binder does not produce.
    static void Emit(TextWriter* writer, const std::shared_ptr<const BoundProgram>& program, const QString& sourceFile);

    // The writer of one emission; declared in CEmitterState.h.
    class State;
};

}  // namespace ZavikBasic::Compiler
