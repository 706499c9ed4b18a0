#pragma once
// The dialogs the document commands ask through: the open and save file dialogs and the
// save-changes question. The window uses the Qt dialogs; tests script the answers.

#include "SaveChangesDialog.h"

#include "ide/shell/DocumentNames.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ZavikBasic::Ide {

// A file chosen in a dialog. A location that is not a local file has no LocalPath and
// is read through ReadAll.
struct PickedFile {
    QString Name;
    QString LocalPath;
    std::function<QByteArray()> ReadAll;
};

// A question before a save that would replace something the document does not hold.
struct SaveQuestion {
    QString Text;
    QString AcceptText;  // the button that goes on; the other is Cancel
};

class DocumentDialogProvider {
public:
    virtual ~DocumentDialogProvider() = default;
    // False where this environment has no file dialogs.
    virtual bool CanShowFileDialogs() const = 0;
    // Empty: cancelled.
    virtual std::vector<PickedFile> ShowOpenFileDialog(QWidget* parent, const OpenFileDialogRequest& request) = 0;
    // None: cancelled.
    virtual std::optional<PickedFile> ShowSaveFileDialog(QWidget* parent, const SaveFileDialogRequest& request) = 0;
    virtual SaveChangesDialogResult ShowSaveChangesDialog(QWidget* parent, const QString& displayName) = 0;
    // True to go on with the save.
    virtual bool ConfirmSave(QWidget* parent, const SaveQuestion& question) = 0;
};

class QtDocumentDialogProvider final : public DocumentDialogProvider {
public:
    bool CanShowFileDialogs() const override;
    std::vector<PickedFile> ShowOpenFileDialog(QWidget* parent, const OpenFileDialogRequest& request) override;
    std::optional<PickedFile> ShowSaveFileDialog(QWidget* parent, const SaveFileDialogRequest& request) override;
    SaveChangesDialogResult ShowSaveChangesDialog(QWidget* parent, const QString& displayName) override;
    bool ConfirmSave(QWidget* parent, const SaveQuestion& question) override;
};

}  // namespace ZavikBasic::Ide
