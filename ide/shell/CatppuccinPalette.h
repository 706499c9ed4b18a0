#pragma once
// The colours of each theme flavour and the colour of every theme brush key. Applying a
// flavour recolours the application's brushes from ThemeBrushColors, in its order.

#include "CatppuccinThemeFlavor.h"

#include <QColor>
#include <QString>
#include <vector>

namespace ZavikBasic::Ide {

struct CatppuccinPalette {
    QColor Blue, Green, Lavender, Mauve, Peach, Red, Surface0, Surface1, Surface2, Text, Base, Mantle, Crust;
    friend bool operator==(const CatppuccinPalette&, const CatppuccinPalette&) = default;
};

// The flavour's palette; a value outside the enumeration gets Mocha's.
CatppuccinPalette GetPalette(CatppuccinThemeFlavor flavor);

// The colour with the same red, green and blue and the given alpha.
QColor WithAlpha(const QColor& color, quint8 alpha);

struct ThemeBrushColor {
    QString Key;
    QColor Color;
    friend bool operator==(const ThemeBrushColor&, const ThemeBrushColor&) = default;
};

// The 36 theme brush keys with the flavour's colour for each, in the fixed order.
std::vector<ThemeBrushColor> ThemeBrushColors(CatppuccinThemeFlavor flavor);

// Latte is the only light flavour.
bool IsLightFlavor(CatppuccinThemeFlavor flavor);

}  // namespace ZavikBasic::Ide
