#pragma once
// Which program commands (check, run, debug, continue, the steps, stop) are enabled and
// which of the Debug and Stop buttons is shown, from the window's state.

namespace ZavikBasic::Ide {

struct ProgramCommandInputs {
    bool HasTarget = false;  // a main document, else a source document in the current tab
    bool IsBuilding = false;
    bool IsRunning = false;  // a launched program is running
    bool IsPaused = false;   // a debug session exists and is paused
};

struct ProgramCommandState {
    bool CanBuild = false;        // check, run and debug
    bool IsDebugVisible = false;  // the Debug button (Stop takes its place while running)
    bool IsPaused = false;        // continue and the steps
    bool IsRunning = false;       // stop, and its button shown

    bool operator==(const ProgramCommandState&) const = default;

    static ProgramCommandState Compute(const ProgramCommandInputs& inputs);
};

}  // namespace ZavikBasic::Ide
