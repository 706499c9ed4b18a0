#pragma once
// How one navigation list row is drawn: the entry's text on the left, cut with an ellipsis
// when too wide, and its location on the right in small bold dimmed text when it has one.
// The rows keep their record under the roles below.

#include "ide/editor/NavigationListEntries.h"

#include <QListWidgetItem>
#include <QStyledItemDelegate>

namespace ZavikBasic::Ide {

enum NavigationListRole {
    NavigationFilePathRole = Qt::UserRole + 1,
    NavigationLineRole,
    NavigationColumnRole,
    NavigationLocationRole,
};

QListWidgetItem* CreateNavigationListRow(const NavigationListItem& item);
// The record a row was made from (display text, file, line, column, location).
NavigationListItem NavigationListRowItem(const QListWidgetItem& row);

class NavigationListItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace ZavikBasic::Ide
