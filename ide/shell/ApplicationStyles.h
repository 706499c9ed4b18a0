#pragma once
// The application's look: fonts, a light or dark palette for the Fusion style, and one
// style sheet generated from the theme brushes. Both are rebuilt on every theme change,
// so every control follows the theme.

#include "ThemeBrushes.h"

#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

namespace ZavikBasic::Ide {

// The first installed family of the list, else the system's family for the hint
// (monospace: DejaVu Sans Mono here).
QString ResolveFontFamily(const QStringList& families, QFont::StyleHint hint);

struct ApplicationFonts {
    QString Window;  // "Tahoma,Segoe UI,Arial"
    QString Editor;  // "Consolas,Courier New"
    QString Output;  // "Cascadia Mono,Consolas,Courier New"
};
ApplicationFonts ResolveApplicationFonts();

// Pixel sizes of the application's fonts.
constexpr int WindowFontPixelSize = 12;
constexpr int EditorFontPixelSize = 14;
constexpr int OutputFontPixelSize = 13;
constexpr int NavigationListFontPixelSize = 11;

// The Fusion palette of the theme variant, coloured from the brushes.
QPalette BuildThemePalette(bool light, const ThemeBrushes& brushes);

// The application style sheet: every style class of the windows, from the brushes.
QString BuildApplicationStyleSheet(const ThemeBrushes& brushes, const ApplicationFonts& fonts);

}  // namespace ZavikBasic::Ide
