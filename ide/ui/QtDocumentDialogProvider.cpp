/*
 * Backs the document dialogs with Qt's standard ones. Open and save requests become a modal
 * QFileDialog that starts in the working directory and filters by the request's file types, and
 * each chosen URL turns into a PickedFile. ConfirmSave asks in a warning box, and the save-changes
 * question goes to the shared three-button dialog.
 */
#include "DocumentDialogProvider.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace ZavikBasic::Ide {

namespace {

// Builds one filter per type in QFileDialog's "Name (patterns)" form, in the order of the types; a
// type named Text with patterns *.txt and *.log gives "Text (*.txt *.log)".
QStringList NameFilters(const std::vector<DocumentFileType>& types) {
    QStringList filters;
    for (const DocumentFileType& type : types)
        filters << type.Name + QStringLiteral(" (") + type.Patterns.join(u' ') + QStringLiteral(")");
    return filters;
}

// The name always comes from the URL; LocalPath is set only for a local file, so any other file
// keeps PickedFile's own default for it.
PickedFile FromUrl(const QUrl& url) {
    PickedFile file;
    file.Name = url.fileName();
    if (url.isLocalFile()) file.LocalPath = url.toLocalFile();
    return file;
}

}  // namespace

bool QtDocumentDialogProvider::CanShowFileDialogs() const {
    // The offscreen and minimal platforms cannot show a window to choose in.
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

std::vector<PickedFile> QtDocumentDialogProvider::ShowOpenFileDialog(QWidget* parent,
                                                                     const OpenFileDialogRequest& request) {
    QFileDialog dialog(parent, request.Title, QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.AllowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(request.FileTypes));
    std::vector<PickedFile> files;
    // A cancelled dialog yields an empty list, the same as choosing nothing.
    if (dialog.exec() != QDialog::Accepted) return files;
    for (const QUrl& url : dialog.selectedUrls()) files.push_back(FromUrl(url));
    return files;
}

std::optional<PickedFile> QtDocumentDialogProvider::ShowSaveFileDialog(QWidget* parent,
                                                                       const SaveFileDialogRequest& request) {
    QFileDialog dialog(parent, request.Title, QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(request.FileTypes));
    dialog.setDefaultSuffix(request.DefaultExtension);
    dialog.selectFile(request.SuggestedFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty()) return std::nullopt;
    return FromUrl(dialog.selectedUrls().constFirst());
}

bool QtDocumentDialogProvider::ConfirmSave(QWidget* parent, const SaveQuestion& question) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Save"), question.Text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* accept = box.addButton(question.AcceptText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);  // Enter does not overwrite by accident
    box.setEscapeButton(cancel);
    box.exec();
    // Cancel, Escape and closing the window all give false; only the accept button gives true.
    return box.clickedButton() == accept;
}

SaveChangesDialogResult QtDocumentDialogProvider::ShowSaveChangesDialog(QWidget* parent, const QString& displayName) {
    // Qualified, because inside this member the unqualified name would find the member itself
    // rather than the free function.
    return Ide::ShowSaveChangesDialog(parent, displayName);
}

}  // namespace ZavikBasic::Ide
