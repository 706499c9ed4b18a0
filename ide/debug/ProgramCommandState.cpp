/*
 * Derives the command flags from the inputs: check, run and debug need a target with no build or
 * run under way, and the Debug button shows whenever nothing runs.
 */
#include "ProgramCommandState.h"

namespace ZavikBasic::Ide {

ProgramCommandState ProgramCommandState::Compute(const ProgramCommandInputs& inputs) {
    ProgramCommandState state;
    state.CanBuild = inputs.HasTarget && !inputs.IsBuilding && !inputs.IsRunning;
    state.IsDebugVisible = !inputs.IsRunning;
    state.IsPaused = inputs.IsPaused;
    state.IsRunning = inputs.IsRunning;
    return state;
}

}  // namespace ZavikBasic::Ide
