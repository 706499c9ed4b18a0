#pragma once
// The question asked before unsaved changes would be lost: Save, Don't Save or Cancel.

#include <QString>

class QDialog;
class QWidget;

namespace ZavikBasic::Ide {

enum class SaveChangesDialogResult { Cancel = 0, Save = 1, Discard = 2 };

// "Save changes to <name>?" over the three buttons; each closes the dialog with its result.
QWidget* BuildSaveChangesDialogContent(QDialog* dialog, const QString& displayName);

// Modal over the parent; closing the window by other means than its buttons is Cancel.
SaveChangesDialogResult ShowSaveChangesDialog(QWidget* parent, const QString& displayName);

}  // namespace ZavikBasic::Ide
