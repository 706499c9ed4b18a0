#pragma once
// Helpers of the document tests: an offscreen application, waiting for futures on the
// event loop, files in a scratch folder, and dialogs that answer from a script.

#include "ide/ui/DocumentDialogProvider.h"
#include "ide/ui/DocumentWorkspace.h"

#include <QByteArray>
#include <QFuture>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace ZavikBasic::Ide::Testing {

void EnsureApplication();

template <class T>
T Await(QFuture<T> future) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
    if constexpr (!std::is_void_v<T>) return future.result();
}

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// Answers each dialog with the next scripted answer and records what was asked.
class FakeDocumentDialogProvider final : public DocumentDialogProvider {
public:
    bool CanShowFileDialogs() const override { return Available; }
    std::vector<PickedFile> ShowOpenFileDialog(QWidget*, const OpenFileDialogRequest& request) override;
    std::optional<PickedFile> ShowSaveFileDialog(QWidget*, const SaveFileDialogRequest& request) override;
    SaveChangesDialogResult ShowSaveChangesDialog(QWidget*, const QString& displayName) override;
    bool ConfirmSave(QWidget*, const SaveQuestion& question) override;

    bool Available = true;
    std::deque<std::vector<PickedFile>> OpenAnswers;
    std::deque<std::optional<PickedFile>> SaveAnswers;
    std::deque<SaveChangesDialogResult> SaveChangesAnswers;
    std::vector<OpenFileDialogRequest> OpenRequests;
    std::vector<SaveFileDialogRequest> SaveRequests;
    QStringList SaveChangesQuestions;
    std::deque<bool> ConfirmAnswers;
    std::vector<SaveQuestion> ConfirmQuestions;
};

// A workspace over a fresh tab control, reporting into Output and Status, working in a
// scratch folder that is also the current directory.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }
    // Opens a file of the scratch folder with these bytes.
    DocumentWorkspace::DocumentPtr OpenWith(const QString& name, const QByteArray& bytes);
    // The header's text of a document (name with its mark, and the star when main).
    QString HeaderText(const DocumentWorkspace::DocumentPtr& document) const;
    QStringList TabOrder() const;

    QTemporaryDir m_dir;
    QString m_oldCurrent;
    std::unique_ptr<QTabWidget> m_tabs;
    FakeDocumentDialogProvider m_dialogs;
    std::unique_ptr<DocumentWorkspace> m_workspace;
    QStringList Output;
    QString Status;
    bool Trim = true;
};

}  // namespace ZavikBasic::Ide::Testing
