#pragma once
// The application's 36 theme brushes: one colour per key for the whole run. Applying a
// flavour recolours them in place; everything themed reads them by key.

#include <QColor>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace ZavikBasic::Ide {

class ThemeBrushes {
public:
    // Every key with its colour before the first flavour is applied.
    ThemeBrushes();

    // The colour under the key; none for a key that is not a theme brush.
    std::optional<QColor> Find(const QString& key) const;
    QColor Color(const QString& key) const { return Find(key).value_or(QColor()); }

    // Recolours the brush under the key; an unknown key changes nothing.
    void SetColor(const QString& key, const QColor& color);

    const std::vector<std::pair<QString, QColor>>& Entries() const { return m_entries; }

private:
    std::vector<std::pair<QString, QColor>> m_entries;
};

}  // namespace ZavikBasic::Ide
