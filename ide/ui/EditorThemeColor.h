#pragma once
// The colour of a theme brush for the current flavour, else the fallback (also without an
// application), for the editor's painters.

#include <QColor>
#include <QString>

namespace ZavikBasic::Ide {

QColor EditorThemeColor(const QString& key, const QColor& fallback);

}  // namespace ZavikBasic::Ide
