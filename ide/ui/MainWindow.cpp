// The main window's frame: construction order, greeting, title, output, status texts.
#include "MainWindow.h"

#include "BackgroundPriority.h"
#include "CodeEditor.h"
#include "DocumentStateRules.h"
#include "DocumentWorkspace.h"
#include "GridSplitter.h"
#include "OutputPaneFeed.h"
#include "ide/editor/LargeDocument.h"
#include "ide/shell/App.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>

namespace ZavikBasic::Ide {

// Order matters: the actions exist before BuildLayout so the toolbar it builds can hold them, and
// every findChild lookup below runs only after BuildLayout has created the named controls. A name
// with no matching control yields nullptr, and most of these pointers are later used without a
// check.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    CreateCommandActions();
    BuildLayout();
    TrySetWindowIcon();

    m_editorTabControl = findChild<QTabWidget*>(QStringLiteral("EditorTabControl"));
    m_editorPaneGrid = findChild<QWidget*>(QStringLiteral("EditorPaneGrid"));
    m_helpDockBorder = findChild<QFrame*>(QStringLiteral("HelpDockBorder"));
    m_helpDockSplitter = findChild<QWidget*>(QStringLiteral("HelpDockSplitter"));
    m_helpDockTitleTextBlock = findChild<QLabel*>(QStringLiteral("HelpDockTitleTextBlock"));
    m_helpDockContentHost = findChild<QWidget*>(QStringLiteral("HelpDockContentHost"));
    m_outputTextBox = findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"));
    // The feed is created right after the output box is found, because it writes to that box and
    // calls back into ScrollOutputToBottom after each append.
    m_outputFeed = std::make_unique<OutputPaneFeed>(m_outputTextBox, [this] { ScrollOutputToBottom(); });
    m_funcsListBox = findChild<QListWidget*>(QStringLiteral("FuncsListBox"));
    m_varsListBox = findChild<QListWidget*>(QStringLiteral("VarsListBox"));
    m_typesListBox = findChild<QListWidget*>(QStringLiteral("TypesListBox"));
    m_labelsListBox = findChild<QListWidget*>(QStringLiteral("LabelsListBox"));
    // Runs only once all four navigation lists have been found.
    ConfigureNavigationLists();
    m_statusTextBlock = findChild<QLabel*>(QStringLiteral("StatusTextBlock"));
    m_parameterHintTextBlock = findChild<QLabel*>(QStringLiteral("ParameterHintTextBlock"));
    m_documentStateTextBlock = findChild<QLabel*>(QStringLiteral("DocumentStateTextBlock"));
    m_caretPositionTextBlock = findChild<QLabel*>(QStringLiteral("CaretPositionTextBlock"));
    m_insertModeTextBlock = findChild<QLabel*>(QStringLiteral("InsertModeTextBlock"));
    m_messagesToggleButton = findChild<QPushButton*>(QStringLiteral("MessagesToggleButton"));
    m_messagesGridSplitter = findChild<GridSplitter*>(QStringLiteral("MessagesGridSplitter"));
    m_messagesPane = findChild<QWidget*>(QStringLiteral("MessagesPane"));
    // The workspace comes after every control lookup. The tab selection handler connected below
    // reads m_documentWorkspace, so it must exist before that connection.
    CreateDocumentWorkspace();

    InitializeAssistant();
    BuildMenuBar();
    // A filter installed on qApp sees the events of every object in the application, not just this
    // window's.
    qApp->installEventFilter(this);  // the window's keys, before the focused control sees them

    connect(m_editorTabControl, &QTabWidget::currentChanged, this, [this] { EditorTabControl_SelectionChanged(); });
    // When no App object exists, theme changes are simply not followed.
    if (App* app = App::Current()) connect(app, &App::ThemeFlavorChanged, this, [this] { App_ThemeFlavorChanged(); });

    // The shell text, navigation lists and status texts are filled before the welcome page opens.
    // The theme, the messages pane rows and the command states are applied after it, so they also
    // cover the tab it adds.
    PopulateShell();
    OpenWelcomePage();
    ApplyThemeToOpenDocuments();
    ApplyMessagesRows();
    UpdateMessagesPaneState();
    UpdateProgramCommandState();
}

void MainWindow::TrySetWindowIcon() {
    // The embedded icon, else ZBIcon.ico beside the executable, else the default icon.
    const QIcon embedded(QStringLiteral(":/ZBIcon.ico"));
    // A resource icon can be non-null yet report no sizes when its file cannot be read, so both
    // checks are needed before using it.
    if (!embedded.isNull() && !embedded.availableSizes().isEmpty()) {
        setWindowIcon(embedded);
        return;
    }
    const QString besideExecutable = QCoreApplication::applicationDirPath() + QStringLiteral("/ZBIcon.ico");
    if (QFile::exists(besideExecutable)) {
        const QIcon icon(besideExecutable);
        // If neither icon loads, the window keeps the platform's default icon.
        if (!icon.isNull()) setWindowIcon(icon);
    }
}

void MainWindow::PopulateShell() {
    // setPlainText replaces anything already in the output box rather than appending to it.
    m_outputTextBox->setPlainText(QStringLiteral("ZavikBasic IDE shell initialized.\nReady to edit source.\n"));
    RefreshNavigationLists();
    RefreshDocumentState();
    UpdateCaretPositionStatus();
    UpdateInsertModeStatus();
    SetStatus(QStringLiteral("Ready."));
}

void MainWindow::RefreshDocumentState() {
    DocumentStateSources sources;
    QWidget* selected = m_editorTabControl->currentWidget();
    if (const auto document = FindDocumentByTab(selected)) {
        // A document takes precedence over a help tab. DisplayDocumentName folds the dirty flag
        // into the shown name.
        sources.SelectedDocumentName = DisplayDocumentName(document->DisplayName, document->IsDirty);
    } else if (const auto help = FindHelpTabByTab(selected)) {
        sources.SelectedHelpTitle = help->Title;
    }
    // The first help tab and the first document are passed along even when something else is
    // selected.
    if (!m_helpPageTabs.empty()) sources.FirstHelpTitle = m_helpPageTabs.front()->Title;
    if (const auto& documents = m_documentWorkspace->Documents(); !documents.empty()) {
        sources.FirstDocumentName = DisplayDocumentName(documents.front()->DisplayName, documents.front()->IsDirty);
    }
    const DocumentStateTexts texts = ComputeDocumentState(sources);
    // The large document mark is appended only when the selected tab is a document whose editor
    // reports a large document.
    const auto current = FindDocumentByTab(selected);
    const bool plain = current && current->Editor && current->Editor->IsLargeDocument();
    m_documentStateTextBlock->setText(plain ? texts.DocumentState + LargeDocumentStatusMark() : texts.DocumentState);
    setWindowTitle(texts.WindowTitle);
}

void MainWindow::AppendOutput(const QString& text) { m_outputFeed->Append(text); }

void MainWindow::ScrollOutputToBottom() {
    // At background priority, so the layout takes the new text first.
    PostAtBackgroundPriority(this, [this] {
        QTextCursor cursor = m_outputTextBox->textCursor();
        cursor.movePosition(QTextCursor::End);
        m_outputTextBox->setTextCursor(cursor);
        m_outputTextBox->ensureCursorVisible();
    });
}

void MainWindow::SetStatus(const QString& text) { m_statusTextBlock->setText(text); }

void MainWindow::UpdateCaretPositionStatus() {
    const auto document = GetCurrentDocument();
    if (!document || !document->Editor) {
        m_caretPositionTextBlock->setText(QString());
        return;
    }
    const QTextCursor cursor = document->Editor->textCursor();
    // blockNumber and positionInBlock are zero-based, so the first character of the first line
    // shows "Ln 1, Col 1". std::max keeps the values at 1 or more even when blockNumber reports -1
    // for an invalid cursor.
    const int line = std::max(1, cursor.blockNumber() + 1);
    const int column = std::max(1, cursor.positionInBlock() + 1);
    m_caretPositionTextBlock->setText(QStringLiteral("Ln %1, Col %2").arg(line).arg(column));
}

void MainWindow::UpdateInsertModeStatus() {
    // Unlike the other status labels, this one is checked for null before use.
    if (!m_insertModeTextBlock) return;
    m_insertModeTextBlock->setText(m_isOverwriteMode ? QStringLiteral("OVR") : QStringLiteral("INS"));
}

// A linear search by the tab widget; a null tab, or one that belongs to no help page, yields
// nullptr.
std::shared_ptr<HelpPageTab> MainWindow::FindHelpTabByTab(QWidget* tab) const {
    if (!tab) return nullptr;
    for (const auto& help : m_helpPageTabs) {
        if (help->TabItem == tab) return help;
    }
    return nullptr;
}

void MainWindow::EditorTabControl_SelectionChanged() {
    // The hover is cleared on every open document, forgetting the pointer position and switching
    // it off, so no highlight stays on the tab that lost the selection.
    for (const auto& document : m_documentWorkspace->Documents()) ClearEditorNavigationHover(document, true, true);
    RefreshNavigationLists();
    RefreshDocumentState();
    UpdateCaretPositionStatus();
    UpdateProgramCommandState();
    // When the new tab has an editor, its hint is refreshed at once, skipping the 60 ms delay.
    // Otherwise, for a help tab or no tab at all, the hint is cleared.
    if (const auto document = GetCurrentDocument(); document && document->Editor)
        QueueParameterHintUpdate(document->Editor, true);
    else
        SetParameterHint(QString());
}

}  // namespace ZavikBasic::Ide
