#pragma once
// The editor preferences and theme brushes in force, for every window and widget: read
// from the running App at each call, never cached; without an App, the fallbacks.

#include "UserPreferences.h"

#include <QColor>
#include <QString>

namespace ZavikBasic::Ide {

QString GetConfiguredEditorFontFamily();
double GetConfiguredEditorFontSize();
bool GetConfiguredShowLineNumbers();
bool GetConfiguredShowScopeGuides();
bool GetConfiguredShowRoutineSeparators();
bool GetConfiguredAutoIndent();
bool GetConfiguredAutoCloseControlBlocks();
bool GetConfiguredTrimTrailingSpacesOnSave();
bool GetConfiguredUseTabs();
qint32 GetConfiguredIndentSize();
QString GetConfiguredIndentUnit();

// The same rules, with their limits and fallbacks, over a given record (none: no
// preferences exist).
QString ConfiguredEditorFontFamily(const UserPreferences* preferences);
double ConfiguredEditorFontSize(const UserPreferences* preferences);
qint32 ConfiguredIndentSize(const UserPreferences* preferences);
QString ConfiguredIndentUnit(const UserPreferences* preferences);

// A theme brush by key for the current theme, else the fallback.
QColor GetThemeBrush(const QString& key, const QColor& fallback);

}  // namespace ZavikBasic::Ide
