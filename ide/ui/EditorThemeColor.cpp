/*
 * Looks the key up in the running application's theme brushes, and returns the fallback when there
 * is no application or no such brush.
 */
#include "EditorThemeColor.h"

#include "ide/shell/App.h"

namespace ZavikBasic::Ide {

QColor EditorThemeColor(const QString& key, const QColor& fallback) {
    if (const App* app = App::Current()) {
        if (const std::optional<QColor> color = app->Brushes().Find(key)) return *color;
    }
    return fallback;
}

}  // namespace ZavikBasic::Ide
