// The preference getters of MainWindow.
#include "MainWindow.h"

#include "ide/shell/App.h"

#include <cmath>

namespace ZavikBasic::Ide {

namespace {

// Returns nullopt when no App object exists, so each getter below falls back to its own default.
std::optional<UserPreferences> Current() {
    if (const App* app = App::Current()) return app->Preferences();
    return std::nullopt;
}

// Keeps the optional alive for the whole call of read, so the pointer into it stays valid while
// read runs; with no preferences read gets nullptr and takes its default branch.
template <typename Read>
auto WithCurrent(Read read) {
    const std::optional<UserPreferences> preferences = Current();
    return read(preferences ? &*preferences : nullptr);
}

}  // namespace

// Falls back to Menlo when there are no preferences, no family is set, or the family is only
// whitespace (e.g. "  " trims to empty).
QString MainWindow::ConfiguredEditorFontFamily(const UserPreferences* p) {
    if (!p || !p->EditorFontFamily || p->EditorFontFamily->trimmed().isEmpty()) return QStringLiteral("Menlo");
    return *p->EditorFontFamily;
}

// Sizes outside 6..72 fall back to 14: e.g. 5 gives 14, 72 is kept.
double MainWindow::ConfiguredEditorFontSize(const UserPreferences* p) {
    if (!p || !p->EditorFontSize) return 14;
    const double size = *p->EditorFontSize;
    return size >= 6 && size <= 72 ? size : 14;  // NaN fails both tests
}

// Sizes outside 1..16 fall back to 4: e.g. 0 or 20 gives 4.
qint32 MainWindow::ConfiguredIndentSize(const UserPreferences* p) {
    if (!p) return 4;
    return p->IndentSize >= 1 && p->IndentSize <= 16 ? p->IndentSize : 4;
}

// Gives a tab when UseTabs is set; otherwise ConfiguredIndentSize spaces, e.g. IndentSize 2 gives
// two spaces.
QString MainWindow::ConfiguredIndentUnit(const UserPreferences* p) {
    if (p && p->UseTabs) return QStringLiteral("\t");
    return QString(ConfiguredIndentSize(p), QLatin1Char(' '));
}

QString MainWindow::GetConfiguredEditorFontFamily() { return WithCurrent(&ConfiguredEditorFontFamily); }
double MainWindow::GetConfiguredEditorFontSize() { return WithCurrent(&ConfiguredEditorFontSize); }
qint32 MainWindow::GetConfiguredIndentSize() { return WithCurrent(&ConfiguredIndentSize); }
QString MainWindow::GetConfiguredIndentUnit() { return WithCurrent(&ConfiguredIndentUnit); }

// Each Show and Auto flag defaults to on when there are no preferences; UseTabs below defaults to
// off.
bool MainWindow::GetConfiguredShowLineNumbers() {
    return WithCurrent([](const UserPreferences* p) { return !p || p->ShowLineNumbers; });
}
bool MainWindow::GetConfiguredShowScopeGuides() {
    return WithCurrent([](const UserPreferences* p) { return !p || p->ShowScopeGuides; });
}
bool MainWindow::GetConfiguredShowRoutineSeparators() {
    return WithCurrent([](const UserPreferences* p) { return !p || p->ShowRoutineSeparators; });
}
bool MainWindow::GetConfiguredAutoIndent() {
    return WithCurrent([](const UserPreferences* p) { return !p || p->AutoIndent; });
}
bool MainWindow::GetConfiguredAutoCloseControlBlocks() {
    return WithCurrent([](const UserPreferences* p) { return !p || p->AutoCloseControlBlocks; });
}
bool MainWindow::GetConfiguredTrimTrailingSpacesOnSave() {
    return WithCurrent([](const UserPreferences* p) { return !p || p->TrimTrailingSpacesOnSave; });
}
bool MainWindow::GetConfiguredUseTabs() {
    return WithCurrent([](const UserPreferences* p) { return p && p->UseTabs; });
}

}  // namespace ZavikBasic::Ide
