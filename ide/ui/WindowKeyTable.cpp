#include "WindowKeyTable.h"

namespace ZavikBasic::Ide {

namespace {

enum class Match { Exactly, ShiftHeld, NoModifier };

struct Row {
    int Key;
    Match How;
    Qt::KeyboardModifiers Modifiers;
    WindowKeyCommand Command;
};

const Row Rows[] = {
    {Qt::Key_Tab, Match::Exactly, PrimaryModifier | Qt::ShiftModifier, WindowKeyCommand::PreviousTab},
    {Qt::Key_Tab, Match::Exactly, PrimaryModifier, WindowKeyCommand::NextTab},
    {Qt::Key_S, Match::Exactly, PrimaryModifier | Qt::ShiftModifier, WindowKeyCommand::SaveAs},
    {Qt::Key_S, Match::Exactly, PrimaryModifier, WindowKeyCommand::Save},
    {Qt::Key_F5, Match::NoModifier, {}, WindowKeyCommand::RunOrContinue},
    {Qt::Key_F5, Match::ShiftHeld, {}, WindowKeyCommand::Debug},
    {Qt::Key_Escape, Match::ShiftHeld, {}, WindowKeyCommand::Stop},
    {Qt::Key_R, Match::Exactly, PrimaryModifier, WindowKeyCommand::RunOrContinue},
    {Qt::Key_D, Match::Exactly, PrimaryModifier, WindowKeyCommand::Debug},
    {Qt::Key_F11, Match::NoModifier, {}, WindowKeyCommand::StepInto},
    {Qt::Key_F10, Match::NoModifier, {}, WindowKeyCommand::StepOver},
    {Qt::Key_F11, Match::ShiftHeld, {}, WindowKeyCommand::StepOut},
};

}  // namespace

WindowKeyCommand MatchWindowKey(int key, Qt::KeyboardModifiers modifiers) {
    // Only the four modifier keys count; the keypad flag says where a key is, not what is held.
    modifiers &= Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier;
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    for (const Row& row : Rows) {
        if (row.Key != key) continue;
        const bool matches = row.How == Match::Exactly     ? modifiers == row.Modifiers
                             : row.How == Match::ShiftHeld ? modifiers.testFlag(Qt::ShiftModifier)
                                                           : modifiers == Qt::NoModifier;
        if (matches) return row.Command;
    }
    return WindowKeyCommand::None;
}

}  // namespace ZavikBasic::Ide
