#pragma once
// What the preferences dialog shows and hands back, without widgets: the number texts and
// their limits, the toolchain path, and the font family choices.

#include <QString>
#include <QStringList>
#include <optional>

namespace ZavikBasic::Ide {

// The twelve monospace families offered when installed, in this order.
const QStringList& PreferredMonospaceFamilies();

struct EditorFontChoices {
    QStringList Families;
    QString Current;  // the family to select and show
    // Current is the system's fixed-width family standing in for the blank default.
    bool IsSystemDefault = false;
};

// The installed preferred families (sorted ignoring case; all twelve in their own order
// when none is installed), with the current family in front when missing. A blank family
// means "Menlo", or the system's fixed-width family (when given) where "Menlo" is not
// installed, since that is the font the editor then uses.
EditorFontChoices BuildEditorFontChoices(const QStringList& installedFamilies,
                                         const std::optional<QString>& currentFamily,
                                         const QString& systemFixedFamily = QString());

// None for an empty or blank text, else the text trimmed.
std::optional<QString> ParseToolchainPath(const QString& text);
// An integer from 1 to 16, else 4.
qint32 ParseIndentSize(const QString& text);
// A number from 6 to 72, else 14.
double ParseEditorFontSize(const QString& text);
// At most two decimals, no trailing zeros, a full stop as decimal point.
QString FormatEditorFontSize(double size);

}  // namespace ZavikBasic::Ide
