/*
 * Holds the table of window commands and the lookups over it. Each row gives a command's object
 * name, menu text, portable shortcut, icon kind and tool tip, in enumeration order. DefinitionOf
 * and ShortcutOf read one row, and WindowCommandActions makes a QAction from each row for the
 * owner to place and connect.
 */
#include "WindowCommands.h"

#include <QAction>
#include <QKeySequence>
#include <stdexcept>

namespace ZavikBasic::Ide {

namespace {

using C = WindowCommand;

// Rows must follow the order of WindowCommand, because DefinitionOf indexes the table by the
// enumeration value; an empty Shortcut or ToolTip means none.
const WindowCommandDefinition Definitions[] = {
    {C::NewFile, "NewFileMenuItem", "&New", "Ctrl+N", "FileDocumentOutline", "New file"},
    {C::OpenFile, "OpenFileMenuItem", "&Open...", "Ctrl+O", "FolderOpenOutline", "Open file"},
    {C::SaveFile, "SaveFileMenuItem", "&Save", "Ctrl+S", "ContentSaveOutline", "Save file"},
    {C::SaveFileAs, "SaveFileAsMenuItem", "Save &As...", "Ctrl+Shift+S", "ContentSaveEditOutline", ""},
    {C::Undo, "UndoMenuItem", "&Undo", "Ctrl+Z", "Undo", ""},
    {C::Cut, "CutMenuItem", "Cu&t", "Ctrl+X", "ContentCut", ""},
    {C::Copy, "CopyMenuItem", "&Copy", "Ctrl+C", "ContentCopy", ""},
    {C::Paste, "PasteMenuItem", "&Paste", "Ctrl+V", "ContentPaste", ""},
    {C::FormatCode, "FormatCodeMenuItem", "&Format Code", "Ctrl+Shift+F", "FormatIndentIncrease", ""},
    {C::Preferences, "PreferencesMenuItem", "Preferences...", "Ctrl+,", "CogOutline", ""},
    {C::CheckSyntax, "CheckSyntaxMenuItem", "&Check Syntax", "", "CheckCircleOutline", "Check syntax"},
    {C::RunProgram, "RunProgramMenuItem", "&Run", "Ctrl+R", "PlayCircleOutline", "Run (F5)"},
    {C::DebugProgram, "DebugProgramMenuItem", "&Debug", "Ctrl+D", "BugOutline", "Debug (Shift+F5)"},
    {C::Continue, "ContinueMenuItem", "&Continue", "F5", "PlayCircleOutline", "Continue"},
    {C::StepInto, "StepIntoMenuItem", "Step &Into", "F11", "DebugStepInto", "Step Into"},
    {C::StepOver, "StepOverMenuItem", "Step &Over", "F10", "DebugStepOver", "Step Over"},
    {C::StepOut, "StepOutMenuItem", "Step O&ut", "Shift+F11", "DebugStepOut", "Step Out"},
    {C::StopProgram, "StopProgramMenuItem", "&Stop", "Shift+Esc", "StopCircleOutline", "Stop (Shift+Esc)"},
    {C::ClassicTheme, "ClassicThemeMenuItem", "&Classic", "", "PaletteOutline", ""},
    {C::LatteTheme, "LatteThemeMenuItem", "&Latte", "", "WeatherSunny", ""},
    {C::FrappeTheme, "FrappeThemeMenuItem", "&Frappé", "", "CoffeeOutline", ""},
    {C::MacchiatoTheme, "MacchiatoThemeMenuItem", "&Macchiato", "", "CupOutline", ""},
    {C::MochaTheme, "MochaThemeMenuItem", "&Mocha", "", "WeatherNight", ""},
    {C::Welcome, "WelcomeMenuItem", "&Welcome", "", "HomeOutline", ""},
    {C::About, "AboutMenuItem", "About ZavikBasic IDE", "", "InformationOutline", ""},
    {C::Quit, "QuitMenuItem", "Quit ZavikBasic IDE", "Ctrl+Q", "ExitToApp", ""},
};
// Catches a row added or removed without the enumeration, though not rows in the wrong order.
static_assert(std::size(Definitions) == WindowCommandCount);

}  // namespace

std::span<const WindowCommandDefinition> WindowCommandDefinitions() { return Definitions; }

const WindowCommandDefinition& DefinitionOf(WindowCommand command) {
    const std::size_t index = std::size_t(command);
    // Throws std::out_of_range for a value past the end, or when the row at that index belongs to
    // another command, so an out-of-order table fails here rather than returning the wrong row.
    if (index >= WindowCommandCount || Definitions[index].Command != command) throw std::out_of_range("command");
    return Definitions[index];
}

QKeyCombination ShortcutOf(WindowCommand command) {
    // Parsed as portable text, so "Ctrl+Shift+S" reads the same on every platform. An empty
    // shortcut gives an empty sequence and so an empty combination; otherwise the result is the
    // first key of the sequence.
    const QKeySequence sequence(QString::fromLatin1(DefinitionOf(command).Shortcut), QKeySequence::PortableText);
    return sequence.isEmpty() ? QKeyCombination() : sequence[0];
}

WindowCommandActions::WindowCommandActions(QObject* owner) {
    for (const WindowCommandDefinition& definition : Definitions) {
        auto* action = new QAction(QString::fromUtf8(definition.Text), owner);
        action->setObjectName(QString::fromLatin1(definition.Name));
        // An empty Shortcut leaves the action with no shortcut.
        if (*definition.Shortcut) action->setShortcut(QKeySequence(ShortcutOf(definition.Command)));
        // No icon on the action: a menu with one item that has an icon makes room for icons
        // on every row. The toolbar draws the command's icon kind in its own tint.
        if (*definition.ToolTip) action->setToolTip(QString::fromLatin1(definition.ToolTip));
        // Stored at the command's own index, which is where operator[] looks.
        m_actions[std::size_t(definition.Command)] = action;
    }
}

}  // namespace ZavikBasic::Ide
