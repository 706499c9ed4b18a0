#pragma once
// The names of the constants that the runtime header defines (key codes, joystick buttons
// and axes, blend and scale modes). The analyzer never takes them for undeclared variables
// and the C writer leaves them to the C compiler.

#include "NameSet.h"

namespace ZavikBasic::Compiler {

class RuntimeConstants {
public:
    RuntimeConstants() = delete;
    // 132 names, enumerated as the runtime header spells them, in the header's order.
    static const NameSet& Names();
};

}  // namespace ZavikBasic::Compiler
