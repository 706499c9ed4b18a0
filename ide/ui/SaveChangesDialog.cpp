/*
 * Builds and runs the modal question asked before unsaved changes are lost. The content widget
 * holds the question and one button per choice, and each button ends the dialog with its result's
 * number. ShowSaveChangesDialog hosts that content in a fixed-size dialog and turns the number
 * exec returns back into a result.
 */
#include "SaveChangesDialog.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace ZavikBasic::Ide {

QWidget* BuildSaveChangesDialogContent(QDialog* dialog, const QString& displayName) {
    auto* content = new QWidget(dialog);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* question = new QLabel(QStringLiteral("Save changes to ") + displayName + QStringLiteral("?"), content);
    question->setWordWrap(true);
    question->setTextFormat(Qt::PlainText);
    question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Stretch 1 gives the label the spare height, so the buttons stay at the bottom; the stretch
    // before the buttons pushes them to the right edge.
    layout->addWidget(question, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    const std::pair<QString, SaveChangesDialogResult> choices[] = {
        {QStringLiteral("Save"), SaveChangesDialogResult::Save},
        {QStringLiteral("Don't Save"), SaveChangesDialogResult::Discard},
        {QStringLiteral("Cancel"), SaveChangesDialogResult::Cancel}};
    for (const auto& [text, result] : choices) {
        auto* button = new QPushButton(text, content);
        button->setMinimumWidth(90);
        // Not auto-default, so Enter does not pick whichever choice has focus.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(int(result)); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    return content;
}

SaveChangesDialogResult ShowSaveChangesDialog(QWidget* parent, const QString& displayName) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Save Changes"));
    dialog.setFixedSize(380, 150);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildSaveChangesDialogContent(&dialog, displayName));
    // reject() (Escape, the window's close control) gives 0, which is Cancel.
    const int result = dialog.exec();
    // Only 1 and 2 name a choice other than Cancel; any other code, including 0 from reject,
    // becomes Cancel.
    return result == int(SaveChangesDialogResult::Save) || result == int(SaveChangesDialogResult::Discard)
               ? SaveChangesDialogResult(result)
               : SaveChangesDialogResult::Cancel;
}

}  // namespace ZavikBasic::Ide
