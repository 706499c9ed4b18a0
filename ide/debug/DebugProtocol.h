#pragma once
// Shared vocabulary of the debug pipe between the IDE and a program under debugging:
// the stop reasons and command bytes, and the two records that cross the session's
// interface. The byte values come from the header that the runtime includes too.

#include "ZavikBasicDebugProtocol.h"

#include <QMetaType>
#include <QString>
#include <cstdint>

namespace ZavikBasic::Compiler {

// Reason byte of a stop message.
enum class ZavikBasicDebugStopReason : std::uint8_t {
    Breakpoint = ZAVIK_BASIC_DEBUG_REASON_BREAKPOINT,
    Step = ZAVIK_BASIC_DEBUG_REASON_STEP,
    Pause = ZAVIK_BASIC_DEBUG_REASON_PAUSE,
    Error = ZAVIK_BASIC_DEBUG_REASON_ERROR,
};

// First byte of every message that the IDE writes.
enum class ZavikBasicDebugCommandKind : std::uint8_t {
    SetBreakpoints = ZAVIK_BASIC_DEBUG_COMMAND_SET_BREAKPOINTS,
    Continue = ZAVIK_BASIC_DEBUG_COMMAND_CONTINUE,
    StepInto = ZAVIK_BASIC_DEBUG_COMMAND_STEP_INTO,
    StepOver = ZAVIK_BASIC_DEBUG_COMMAND_STEP_OVER,
    StepOut = ZAVIK_BASIC_DEBUG_COMMAND_STEP_OUT,
    EndSession = ZAVIK_BASIC_DEBUG_COMMAND_END_SESSION,
};

}  // namespace ZavikBasic::Compiler

namespace ZavikBasic::Ide {

// First byte of every message that the program writes.
namespace DebugMessageType {
inline constexpr std::uint8_t Ready = ZAVIK_BASIC_DEBUG_MESSAGE_READY;
inline constexpr std::uint8_t Stopped = ZAVIK_BASIC_DEBUG_MESSAGE_STOPPED;
inline constexpr std::uint8_t End = ZAVIK_BASIC_DEBUG_MESSAGE_END;
}  // namespace DebugMessageType

struct DebugBreakpoint {
    QString FilePath;             // full path of a source file
    std::int32_t LineNumber = 0;  // 1-based

    friend bool operator==(const DebugBreakpoint&, const DebugBreakpoint&) = default;
};

struct DebugStopInfo {
    Compiler::ZavikBasicDebugStopReason Reason = Compiler::ZavikBasicDebugStopReason::Breakpoint;
    QString FilePath;  // as the program sent it
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;
    std::int32_t CallDepth = 0;

    friend bool operator==(const DebugStopInfo&, const DebugStopInfo&) = default;
};

}  // namespace ZavikBasic::Ide

Q_DECLARE_METATYPE(ZavikBasic::Ide::DebugStopInfo)
