#pragma once
// Shared vocabulary of the debug pipe between the IDE and a program under debugging:
// the stop reasons and command bytes, and the two records that cross the session's
// interface.

#include <QMetaType>
#include <QString>
#include <cstdint>

namespace ZavikBasic::Compiler {

// Reason byte of a stop message.
enum class ZavikBasicDebugStopReason : std::uint8_t {
    Breakpoint = 1,
    Step = 2,
    Pause = 3,
    Error = 4,
};

// First byte of every message that the IDE writes.
enum class ZavikBasicDebugCommandKind : std::uint8_t {
    SetBreakpoints = 1,
    Continue = 2,
    StepInto = 3,
    StepOver = 4,
    StepOut = 5,
    EndSession = 7,
};

}  // namespace ZavikBasic::Compiler

namespace ZavikBasic::Ide {

// First byte of every message that the program writes.
namespace DebugMessageType {
inline constexpr std::uint8_t Ready = 0x40;
inline constexpr std::uint8_t Stopped = 0x41;
inline constexpr std::uint8_t End = 0x42;
}  // namespace DebugMessageType

struct DebugBreakpoint {
    QString FilePath;        // full path of a source file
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
