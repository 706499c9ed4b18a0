/*
 * Sets up the environment that the document tests need: one offscreen QApplication per process,
 * raw file reads and writes, and a dialog provider that answers from scripts. Each fake dialog
 * records what it was asked. It then takes the next answer from the front of its deque. When no
 * answer is left, the test fails and the dialog returns a cancel-like value. DocumentTest creates
 * a DocumentWorkspace over a fresh QTabWidget. The workspace's host callbacks feed the fixture's
 * Output, Status and Trim, so tests can read and steer what the workspace reports.
 */
#include "DocumentTestSupport.h"
#include "../QuickExit.h"
#include "ide/ui/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabBar>

namespace ZavikBasic::Ide::Testing {

void EnsureApplication() {
    // These are static because QApplication keeps references to argc and argv, so they must
    // outlive the application, which is never deleted.
    static int argc = 1;
    static char name[] = "ide_documents_tests";
    static char* argv[] = {name, nullptr};
    // An existing application is kept as is, so every test after the first reuses it; the platform
    // variable only matters before the first construction.
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);  // lives until the process ends
    // Windows open their welcome page from the window tests' small folder of pages.
    MainWindow::SetHelpFolder(QStringLiteral(ZB_SOURCE_DIR "/ide/ui/tests/help-pages"));
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened yields a marker instead of empty bytes, so it never matches an
    // expected empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT_TRUE in a void function returns at once on failure, so nothing is written and the
    // test stops there.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

std::vector<PickedFile> FakeDocumentDialogProvider::ShowOpenFileDialog(QWidget*, const OpenFileDialogRequest& request) {
    OpenRequests.push_back(request);
    // EXPECT rather than ASSERT, so an unscripted dialog fails the test but still returns an empty
    // pick, which the caller sees as nothing chosen.
    EXPECT_FALSE(OpenAnswers.empty()) << "unexpected open dialog";
    if (OpenAnswers.empty()) return {};
    auto answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    return answer;
}

std::optional<PickedFile> FakeDocumentDialogProvider::ShowSaveFileDialog(QWidget*,
                                                                         const SaveFileDialogRequest& request) {
    SaveRequests.push_back(request);
    EXPECT_FALSE(SaveAnswers.empty()) << "unexpected save dialog";
    if (SaveAnswers.empty()) return std::nullopt;
    auto answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    return answer;
}

SaveChangesDialogResult FakeDocumentDialogProvider::ShowSaveChangesDialog(QWidget*, const QString& displayName) {
    SaveChangesQuestions << displayName;
    EXPECT_FALSE(SaveChangesAnswers.empty()) << "unexpected save-changes question";
    if (SaveChangesAnswers.empty()) return SaveChangesDialogResult::Cancel;
    const auto answer = SaveChangesAnswers.front();
    SaveChangesAnswers.pop_front();
    return answer;
}

bool FakeDocumentDialogProvider::ConfirmSave(QWidget*, const SaveQuestion& question) {
    ConfirmQuestions.push_back(question);
    EXPECT_FALSE(ConfirmAnswers.empty()) << "unexpected question: " << question.Text.toStdString();
    if (ConfirmAnswers.empty()) return false;
    const bool answer = ConfirmAnswers.front();
    ConfirmAnswers.pop_front();
    return answer;
}

void DocumentTest::SetUp() {
    EnsureApplication();
    ASSERT_TRUE(m_dir.isValid());
    m_oldCurrent = QDir::currentPath();
    // Relative paths in the workspace resolve inside the scratch folder; TearDown restores the old
    // directory.
    QDir::setCurrent(m_dir.path());
    m_tabs = std::make_unique<QTabWidget>();
    DocumentWorkspace::Host host;
    host.AppendOutput = [this](const QString& text) { Output << text; };
    host.SetStatus = [this](const QString& text) { Status = text; };
    host.TrimTrailingSpacesOnSave = [this] { return Trim; };
    // The workspace holds pointers to the tab widget and m_dialogs, so both must outlive it.
    m_workspace = std::make_unique<DocumentWorkspace>(m_tabs.get(), &m_dialogs, host);
}

void DocumentTest::TearDown() {
    EXPECT_TRUE(m_dialogs.OpenAnswers.empty() && m_dialogs.SaveAnswers.empty() &&
                m_dialogs.SaveChangesAnswers.empty() && m_dialogs.ConfirmAnswers.empty())
        << "a scripted dialog was never shown";
    // The workspace is destroyed before the tab widget it points into.
    m_workspace.reset();
    m_tabs.reset();
    QDir::setCurrent(m_oldCurrent);
}

DocumentWorkspace::DocumentPtr DocumentTest::OpenWith(const QString& name, const QByteArray& bytes) {
    WriteBytes(PathOf(name), bytes);
    return Await(m_workspace->OpenDocumentByPathAsync(PathOf(name)));
}

QString DocumentTest::HeaderText(const DocumentWorkspace::DocumentPtr& document) const {
    // The header is the tab's left-side button; a tab without one reads as "<no header>".
    QWidget* header = m_tabs->tabBar()->tabButton(m_tabs->indexOf(document->Tab), QTabBar::LeftSide);
    if (!header) return QStringLiteral("<no header>");
    QString text;
    for (QLabel* label : header->findChildren<QLabel*>()) text += label->text();
    return text;
}

QStringList DocumentTest::TabOrder() const {
    QStringList names;
    // Every tab is expected to map to a document, because the result of FindDocumentByTab is
    // dereferenced without a check.
    for (int i = 0; i < m_tabs->count(); ++i) names << m_workspace->FindDocumentByTab(m_tabs->widget(i))->DisplayName;
    return names;
}

}  // namespace ZavikBasic::Ide::Testing
