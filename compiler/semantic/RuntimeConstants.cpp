/*
 * Builds the list of runtime constant names once and serves it as a NameSet. The names come in
 * four groups: key codes, blend and scale modes, joystick buttons, and joystick axes. Enumeration
 * keeps the order in which BuildNames pushes them.
 */
#include "RuntimeConstants.h"

namespace ZavikBasic::Compiler {

namespace {

// Literal lists, character ranges and the F-key loop together push 132 entries. Their order is the
// order the NameSet enumerates.
std::vector<QString> BuildNames() {
    std::vector<QString> names;
    auto add = [&](const char* name) { names.push_back(QString::fromLatin1(name)); };
    // Pushes one name per character from first to last inclusive. For example, prefix "KEY_" with
    // '0' and '9' gives KEY_0 through KEY_9, ten names.
    auto addRange = [&](const char* prefix, char first, char last) {
        for (char c = first; c <= last; ++c) names.push_back(QString::fromLatin1(prefix) + QLatin1Char(c));
    };

    // ZavikBasicScancode
    for (const char* name :
         {"KEY_BACKSPACE", "KEY_TAB", "KEY_ENTER", "KEY_SHIFT",  "KEY_CTRL",        "KEY_ALT",    "KEY_PAUSE",
          "KEY_CAPSLOCK",  "KEY_ESC", "KEY_SPACE", "KEY_PAGEUP", "KEY_PAGEDOWN",    "KEY_END",    "KEY_HOME",
          "KEY_LEFT",      "KEY_UP",  "KEY_RIGHT", "KEY_DOWN",   "KEY_PRINTSCREEN", "KEY_INSERT", "KEY_DELETE"})
        add(name);
    addRange("KEY_", '0', '9');
    addRange("KEY_", 'A', 'Z');
    for (const char* name : {"KEY_LEFT_WIN", "KEY_RIGHT_WIN", "KEY_APPS"}) add(name);
    addRange("KEY_NUMPAD_", '0', '9');
    for (const char* name : {"KEY_NUMPAD_MULTIPLY", "KEY_NUMPAD_ADD", "KEY_NUMPAD_SEPARATOR", "KEY_NUMPAD_SUBTRACT",
                             "KEY_NUMPAD_DECIMAL", "KEY_NUMPAD_DIVIDE"})
        add(name);
    // QString::number spells the numbers without padding, giving KEY_F1 through KEY_F12.
    for (int i = 1; i <= 12; ++i) names.push_back(QStringLiteral("KEY_F") + QString::number(i));
    for (const char* name :
         {"KEY_NUMLOCK", "KEY_SCROLLLOCK", "KEY_LEFT_SHIFT", "KEY_RIGHT_SHIFT", "KEY_LEFT_CTRL", "KEY_RIGHT_CTRL",
          "KEY_LEFT_ALT", "KEY_RIGHT_ALT", "KEY_SEMICOLON", "KEY_EQUALS", "KEY_COMMA", "KEY_MINUS", "KEY_PERIOD",
          "KEY_SLASH", "KEY_BACKTICK", "KEY_LEFT_BRACKET", "KEY_BACKSLASH", "KEY_RIGHT_BRACKET", "KEY_APOSTROPHE"})
        add(name);

    // ZavikBasicBlendMode, ZavikBasicScaleMode
    for (const char* name : {"BLEND_ALPHA", "BLEND_ADDITIVE", "SCALE_LINEAR", "SCALE_NEAREST"}) add(name);

    // ZavikBasicJoyButton
    for (const char* name : {"JOY_BUTTON_A", "JOY_BUTTON_B", "JOY_BUTTON_X", "JOY_BUTTON_Y", "JOY_BUTTON_BACK",
                             "JOY_BUTTON_GUIDE", "JOY_BUTTON_START", "JOY_BUTTON_LEFT_STICK", "JOY_BUTTON_RIGHT_STICK",
                             "JOY_BUTTON_LEFT_SHOULDER", "JOY_BUTTON_RIGHT_SHOULDER", "JOY_BUTTON_DPAD_UP",
                             "JOY_BUTTON_DPAD_DOWN", "JOY_BUTTON_DPAD_LEFT", "JOY_BUTTON_DPAD_RIGHT"})
        add(name);

    // ZavikBasicJoyAxis
    for (const char* name : {"JOY_AXIS_LEFT_X", "JOY_AXIS_LEFT_Y", "JOY_AXIS_RIGHT_X", "JOY_AXIS_RIGHT_Y",
                             "JOY_AXIS_LEFT_TRIGGER", "JOY_AXIS_RIGHT_TRIGGER"})
        add(name);
    return names;
}

}  // namespace

const NameSet& RuntimeConstants::Names() {
    // A function-local static is built on the first call only, and C++ runs that initialisation
    // once even when callers race. Every later call returns the same set, whose lookup views point
    // into its own stored vector.
    static const NameSet names(BuildNames());
    return names;
}

}  // namespace ZavikBasic::Compiler
