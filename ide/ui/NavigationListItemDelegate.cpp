/*
 * Stores a navigation record in a list row under custom roles and reads it back. The delegate
 * paints such rows with the text on the left and the location right-aligned in a small bold font.
 * The text is elided to the space the location leaves. sizeHint adds the same paddings and
 * location width to the base hint, so a row at its hinted width shows both parts whole.
 */
#include "NavigationListItemDelegate.h"

#include "ide/shell/ConfiguredSettings.h"

#include <QApplication>
#include <QPainter>

namespace ZavikBasic::Ide {

namespace {

constexpr int LocationMargin = 12;
constexpr int TextPadding = 6;

QFont LocationFont(QFont font) {
    font.setPixelSize(10);
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

// The new item has no owner until it is added to a list.
QListWidgetItem* CreateNavigationListRow(const NavigationListItem& item) {
    auto* row = new QListWidgetItem(item.DisplayText);
    row->setData(NavigationFilePathRole, item.FilePath);
    row->setData(NavigationLineRole, item.LineNumber);
    row->setData(NavigationColumnRole, item.ColumnNumber);
    // The location role is set only when there is one, so NavigationListRowItem can tell an absent
    // location (an invalid QVariant) from an empty one.
    if (item.LocationText) row->setData(NavigationLocationRole, *item.LocationText);
    row->setToolTip(item.LocationText ? item.DisplayText + QStringLiteral("  ") + *item.LocationText
                                      : item.DisplayText);
    return row;
}

NavigationListItem NavigationListRowItem(const QListWidgetItem& row) {
    const QVariant location = row.data(NavigationLocationRole);
    // Roles never set read back as an empty string and zero.
    return {row.text(), row.data(NavigationFilePathRole).toString(), row.data(NavigationLineRole).toInt(),
            row.data(NavigationColumnRole).toInt(),
            location.isValid() ? std::optional<QString>(location.toString()) : std::nullopt};
}

void NavigationListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // A location of only white space counts as none.
    const QString location = index.data(NavigationLocationRole).toString().trimmed();
    const QString text = opt.text;
    // Clearing the text makes the style draw the background and selection only; the two texts are
    // painted below.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);  // background and selection

    // Both texts keep 6 pixels from each side of the row.
    const QRect area = opt.rect.adjusted(TextPadding, 0, -TextPadding, 0);
    int locationWidth = 0;
    // Saving and restoring keeps the font, pen and opacity changes out of later rows painted with
    // the same painter.
    painter->save();
    if (!location.isEmpty()) {
        const QFont font = LocationFont(opt.font);
        locationWidth = QFontMetrics(font).horizontalAdvance(location);
        painter->setFont(font);
        painter->setOpacity(0.7);
        const bool selected = opt.state.testFlag(QStyle::State_Selected);
        painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText)
                                 : GetThemeBrush(QStringLiteral("EditorForegroundBrush"), QColor(0x69, 0x69, 0x69)));
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, location);
        painter->setOpacity(1.0);
    }
    // The text stops 12 pixels short of the location: in a 300-pixel area with a 60-pixel
    // location, the text gets 228 pixels and is elided past that.
    const QRect textArea = area.adjusted(0, 0, location.isEmpty() ? 0 : -(locationWidth + LocationMargin), 0);
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(opt.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(opt.font).elidedText(text, Qt::ElideRight, textArea.width()));
    painter->restore();
}

QSize NavigationListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString location = index.data(NavigationLocationRole).toString().trimmed();
    // The padding and location width added here match those subtracted in paint.
    size.rwidth() += 2 * TextPadding;
    if (!location.isEmpty())
        size.rwidth() += LocationMargin + QFontMetrics(LocationFont(option.font)).horizontalAdvance(location);
    return size;
}

}  // namespace ZavikBasic::Ide
