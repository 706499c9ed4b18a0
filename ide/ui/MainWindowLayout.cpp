// The main window's layout: every control built in code under its name, with its style
// classes (the "class" property that the application style sheet selects on), fixed
// texts, icons, tool tips and click handler.
#include "MainWindow.h"

#include "GridSplitter.h"
#include "MaterialIcon.h"
#include "WindowCommands.h"

#include <QAction>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ZavikBasic::Ide {

namespace {

void SetClasses(QWidget* widget, const QStringList& classes) { widget->setProperty("class", classes); }

// The weight defaults to bold, and callers such as the sign-in prompt pass a lighter one like
// DemiBold. The label's starting font is copied, given the weight and set back, so only the weight
// departs from it.
QLabel* BoldLabel(const QString& text, int weight = QFont::Bold) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    return label;
}

// The help dock, editor tabs, messages pane and side panel all start from this frame, so the style
// sheet can give every one of them the same border look through the single "shell-panel" class.
QFrame* ShellPanel() {
    auto* frame = new QFrame;
    SetClasses(frame, {QStringLiteral("shell-panel")});
    return frame;
}

// A panel header: icon and bold title on the left, the given controls on the right.
QWidget* PanelHeader(const QString& iconKind, QLabel* title, const std::vector<QWidget*>& right, int rightSpacing) {
    // The header is a plain widget whose row has 4-pixel margins on every side and 6 pixels
    // between the icon and the title.
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    // A 16-pixel icon whose "panel-icon" class lets the style sheet select it apart from other
    // icons.
    auto* icon = new MaterialIcon(iconKind, 16);
    SetClasses(icon, {QStringLiteral("panel-icon")});
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    // The stretch pushes the right-hand group to the far edge whatever the title's width, so the
    // buttons line up on the panel's right side.
    layout->addStretch(1);
    // The right-hand controls sit in a nested row of their own, so their spacing can differ from
    // the 6 of the outer row: the help dock passes 4 for its three buttons, and the messages pane
    // passes 0 for its single toggle.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(rightSpacing);
    // Each given widget is reparented into the header; the caller gives up ownership of it here.
    for (QWidget* widget : right) buttons->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addLayout(buttons);
    return header;
}

// A toolbar button of a command. The action keeps its text, tool tip and enabled state in
// step; the icon stays the button's own, tinted like its text (an accent, dimmed when off).
class CommandButton : public QToolButton {
public:
    // m_icon is built in the initializer from the icon kind and this button, before
    // setDefaultAction runs. setDefaultAction copies the action's own empty icon onto the button,
    // so the kept icon must be set again right after it.
    CommandButton(QAction* action, const QString& iconKind) : m_icon(ButtonForegroundIcon(iconKind, this)) {
        setDefaultAction(action);
        setIcon(m_icon);
    }

protected:
    // This runs on every change of the action (text, tool tip, enabled state). The base handler
    // copies all of that, including the action's empty icon, so the kept icon is put back each
    // time. Without this, the button would lose its icon after the first change of the command's
    // state.
    void actionEvent(QActionEvent* event) override {
        QToolButton::actionEvent(event);  // takes the action's state, its (empty) icon included
        setIcon(m_icon);
    }

private:
    // The tinted icon is built once in the constructor and kept only so that actionEvent can
    // restore it.
    QIcon m_icon;
};

}  // namespace

// Each dimension is capped separately by the available size, but only when that size is valid and
// non-empty; otherwise the wanted size stands. For example, wanted 1400x900 on an available
// 1280x800 gives 1280x800, and wanted 1080x720 on 1920x1040 stays 1080x720.
QSize MainWindow::FitToScreen(QSize wanted, QSize available) {
    return available.isValid() && !available.isEmpty() ? wanted.boundedTo(available) : wanted;
}

void MainWindow::BuildLayout() {
    setWindowTitle(QStringLiteral("ZavikBasic IDE"));
    // A smaller screen gets a window that fits it, status bar included.
    const QSize available = screen() ? screen()->availableGeometry().size() : QSize(1400, 900);
    // With no screen, the fallback equals the wanted size, so the window gets exactly 1400x900.
    resize(FitToScreen(QSize(1400, 900), available));
    // The minimum is capped too, so it never exceeds the screen. On an available 1024x768, the
    // minimum becomes 1024x720, while the window itself becomes 1024x768.
    setMinimumSize(FitToScreen(QSize(1080, 720), available));

    auto* content = new QWidget;
    // The object name is what the style sheet's #-selectors and findChild lookups by name can
    // match.
    content->setObjectName(QStringLiteral("WindowContent"));
    // The three parts stack with no margins or spacing, so the toolbar band, working area and
    // status bar touch edge to edge.
    auto* dock = new QVBoxLayout(content);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(0);
    dock->addWidget(BuildToolbarBand());
    // Stretch 1 gives all extra height to the working area; the toolbar band and status bar keep
    // their natural heights.
    dock->addWidget(BuildWorkingArea(), 1);
    dock->addWidget(BuildStatusBar());
    setCentralWidget(content);
}

// Left to right the row holds the three file buttons, a 48-pixel gap, the check/run/debug bar,
// another gap, the debugger step bar, then a stretch. With row spacing 0, every gap is explicit.
QWidget* MainWindow::BuildToolbarBand() {
    auto* band = new QFrame;
    band->setObjectName(QStringLiteral("ToolbarBand"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(0);

    // A button shows its command's action: text, tool tip and enabled state follow it.
    const auto button = [this](WindowCommand command, const char* name, const QStringList& classes) {
        // The icon kind comes from the command's definition. An empty name, tested by its first
        // character, leaves the object name unset, as it does for the three file buttons.
        auto* b = new CommandButton(CommandAction(command), QString::fromLatin1(DefinitionOf(command).Icon));
        if (*name) b->setObjectName(QString::fromLatin1(name));
        SetClasses(b, classes);
        b->setIconSize(QSize(18, 18));
        // Every toolbar button has the same fixed height of 30 so that the row and the segment
        // bars line up.
        b->setFixedHeight(30);
        // With NoFocus, clicking a toolbar button never takes keyboard focus away from the editor.
        b->setFocusPolicy(Qt::NoFocus);
        // Icon-only buttons get a fixed width of 34 inside a segment bar and 32 standalone; the
        // rest show their text beside the icon. For example, CheckSyntax (icon-only, bar-segment)
        // is 34 wide, NewFile is 32, and Debug, which is not icon-only, gets text beside its icon
        // and a width of 84 set afterwards.
        if (classes.contains(QStringLiteral("icon-only"))) {
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            b->setFixedWidth(classes.contains(QStringLiteral("bar-segment")) ? 34 : 32);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        return b;
    };
    // A plain 48-pixel gap between button groups, with no class, so it takes no styling of its
    // own.
    const auto spacer = [] {
        auto* s = new QFrame;
        s->setFixedWidth(48);
        return s;
    };
    // The divider sets no size of its own; its width and look come only from the
    // "toolbar-segment-divider" class in the style sheet.
    const auto divider = [] {
        auto* d = new QFrame;
        SetClasses(d, {QStringLiteral("toolbar-segment-divider")});
        return d;
    };
    // Parts go into a bar with 1-pixel margins and no spacing, so segments and dividers abut
    // inside its border. Each part is reparented into the bar.
    const auto segmentBar = [](std::initializer_list<QWidget*> parts) {
        auto* bar = new QFrame;
        SetClasses(bar, {QStringLiteral("toolbar-segment-bar")});
        auto* layout = new QHBoxLayout(bar);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        for (QWidget* part : parts) layout->addWidget(part);
        return bar;
    };
    // These are short names for the three class strings that most buttons share.
    const QString tb = QStringLiteral("toolbar-button"), io = QStringLiteral("icon-only"),
                  seg = QStringLiteral("bar-segment");

    // The file buttons stand alone and sit 4 pixels apart, since the row's own spacing is 0.
    row->addWidget(button(WindowCommand::NewFile, "", {tb, io}));
    row->addSpacing(4);
    row->addWidget(button(WindowCommand::OpenFile, "", {tb, io}));
    row->addSpacing(4);
    row->addWidget(button(WindowCommand::SaveFile, "", {tb, io}));
    row->addWidget(spacer());

    // Debug and Stop share one place; the program-command state shows one of them.
    auto* debugCell = new QWidget;
    // Debug and Stop are both put in grid cell (0,0), so they overlap exactly, and only their
    // visibility decides which one shows. Stop starts hidden.
    auto* cell = new QGridLayout(debugCell);
    cell->setContentsMargins(0, 0, 0, 0);
    QToolButton* debug = button(WindowCommand::DebugProgram, "DebugProgramButton",
                                {tb, seg, QStringLiteral("last"), QStringLiteral("run-button")});
    // Both buttons get the same fixed width of 84, so the cell and the bar keep their size when
    // the two swap. Both carry "last", since whichever one shows ends the bar.
    debug->setFixedWidth(84);
    QToolButton* stop = button(WindowCommand::StopProgram, "StopProgramButton",
                               {tb, seg, QStringLiteral("last"), QStringLiteral("run-stop-segment")});
    stop->setFixedWidth(84);
    stop->setVisible(false);
    cell->addWidget(debug, 0, 0);
    cell->addWidget(stop, 0, 0);

    // Check and Run are icon-only segments, marked "first" and "middle". The Debug/Stop cell is
    // the bar's last part, after a divider.
    row->addWidget(segmentBar({button(WindowCommand::CheckSyntax, "CheckSyntaxButton",
                                      {tb, io, seg, QStringLiteral("first"), QStringLiteral("check-button")}),
                               divider(),
                               button(WindowCommand::RunProgram, "RunProgramButton",
                                      {tb, io, seg, QStringLiteral("middle"), QStringLiteral("run-button")}),
                               divider(), debugCell}));
    row->addWidget(spacer());

    // The step buttons are held in a vector only so that dividers can be placed between them
    // below. The "first", "middle" and "last" classes mark each button's position in the bar for
    // the style sheet.
    const std::vector<QToolButton*> debugButtons = {
        button(WindowCommand::Continue, "ContinueButton", {tb, io, seg, QStringLiteral("first")}),
        button(WindowCommand::StepInto, "StepIntoButton", {tb, io, seg, QStringLiteral("middle")}),
        button(WindowCommand::StepOver, "StepOverButton", {tb, io, seg, QStringLiteral("middle")}),
        button(WindowCommand::StepOut, "StepOutButton", {tb, io, seg, QStringLiteral("last")})};
    row->addWidget(segmentBar(
        {debugButtons[0], divider(), debugButtons[1], divider(), debugButtons[2], divider(), debugButtons[3]}));
    // The trailing stretch keeps all the groups packed at the left of the band.
    row->addStretch(1);
    return band;
}

// The status bar is a row of five labels with 1x20 separator lines between them; only the
// parameter hint stretches.
QWidget* MainWindow::BuildStatusBar() {
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("StatusBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    // Each field gets 8-pixel side margins and vertical centring added to its alignment. A
    // minWidth of 0 means no minimum. A stretch above 0 also sets the horizontal policy to
    // Ignored, so that label's width comes from the stretch alone and never from its text.
    const auto field = [&](const char* name, const QString& text, Qt::Alignment align, int minWidth, int stretch) {
        auto* label = new QLabel(text);
        label->setObjectName(QString::fromLatin1(name));
        label->setContentsMargins(8, 0, 8, 0);
        label->setAlignment(align | Qt::AlignVCenter);
        if (minWidth > 0) label->setMinimumWidth(minWidth);
        if (stretch > 0) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, stretch);
    };
    const auto separator = [&] {
        auto* line = new QFrame;
        SetClasses(line, {QStringLiteral("status-separator")});
        line->setFixedSize(1, 20);
        row->addWidget(line, 0, Qt::AlignVCenter);
    };
    // Status text starts as "Ready." and takes only the width of its text.
    field("StatusTextBlock", QStringLiteral("Ready."), Qt::AlignLeft, 0, 0);
    separator();
    // The parameter hint is the one stretching field, so it takes all spare width; it starts
    // empty, and a long hint cannot widen the bar.
    field("ParameterHintTextBlock", QString(), Qt::AlignLeft, 0, 1);
    separator();
    // The caret position is right-aligned in at least 96 pixels, whatever its text.
    field("CaretPositionTextBlock", QString(), Qt::AlignRight, 96, 0);
    separator();
    field("DocumentStateTextBlock", QStringLiteral("untitled.zb"), Qt::AlignLeft, 0, 0);
    separator();
    // The insert-mode text is centred in at least 40 pixels.
    field("InsertModeTextBlock", QStringLiteral("INS"), Qt::AlignHCenter, 40, 0);
    return bar;
}

QWidget* MainWindow::BuildWorkingArea() {
    auto* area = new QWidget;
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(2, 1, 2, 2);
    // The splitter holds three columns: the help dock at index 0, the editor pane at 1 and the
    // side panel at 2.
    auto* columns = new QSplitter(Qt::Horizontal);
    columns->setObjectName(QStringLiteral("WorkingAreaSplitter"));
    columns->setHandleWidth(6);
    // With collapsing off, dragging a handle stops at each column's minimum width (260 for the
    // dock, 200 for the editor, 220 for the side panel) instead of shrinking a column to nothing.
    columns->setChildrenCollapsible(false);
    columns->addWidget(BuildHelpDock());
    columns->addWidget(BuildEditorPane());
    columns->addWidget(BuildSidePanel());
    // handle(1) is the handle in front of index 1, between the help dock and the editor; a
    // splitter's handle 0 is never shown.
    columns->handle(1)->setObjectName(QStringLiteral("HelpDockSplitter"));
    // The side panel keeps its width when the window is resized; the editor takes the rest.
    columns->setStretchFactor(0, 0);
    columns->setStretchFactor(1, 1);
    columns->setStretchFactor(2, 0);
    // The starting sizes give the hidden help dock 0; the splitter shares the actual width between
    // the editor and the side panel in the ratio 1000 to 380.
    columns->setSizes({0, 1000, 380});
    layout->addWidget(columns);
    return area;
}

QWidget* MainWindow::BuildHelpDock() {
    // The help dock starts hidden, and its minimum of 260 applies only once it is shown.
    QFrame* dock = ShellPanel();
    dock->setObjectName(QStringLiteral("HelpDockBorder"));
    dock->setMinimumWidth(260);
    dock->setVisible(false);
    // A dock button shows a 16-pixel tinted icon when an icon kind is given, and otherwise the
    // text; the close button uses "×". A click runs the given member handler through RunHandler.
    const auto dockButton = [this](const char* name, const char* toolTip, const char* icon, const char* text,
                                   Handler handler) {
        auto* b = new QPushButton;
        b->setObjectName(QString::fromLatin1(name));
        SetClasses(b, {QStringLiteral("panel-toggle-button")});
        b->setToolTip(QString::fromLatin1(toolTip));
        if (*icon) {
            b->setIcon(ButtonForegroundIcon(QString::fromLatin1(icon), b));
            b->setIconSize(QSize(16, 16));
        } else {
            b->setText(QString::fromUtf8(text));
        }
        // The member pointer is captured by value, because the connection outlives this call.
        connect(b, &QPushButton::clicked, this, [this, handler] { RunHandler(handler); });
        return b;
    };
    QLabel* title = BoldLabel(QStringLiteral("Help"));
    title->setObjectName(QStringLiteral("HelpDockTitleTextBlock"));
    auto* layout = new QVBoxLayout(dock);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // The header holds a question-circle icon, the title and three buttons spaced 4 pixels apart:
    // return to tab, detach and close.
    layout->addWidget(PanelHeader(QStringLiteral("HelpCircleOutline"), title,
                                  {dockButton("HelpDockReturnToTabButton", "Move help viewer back to tab", "Tab", "",
                                              &MainWindow::HelpDockReturnToTabButton_Click),
                                   dockButton("HelpDockDetachButton", "Detach help viewer", "OpenInNew", "",
                                              &MainWindow::HelpDockDetachButton_Click),
                                   dockButton("HelpDockCloseButton", "Close docked help viewer", "", "×",
                                              &MainWindow::HelpDockCloseButton_Click)},
                                  4));
    // The named host is left empty and takes all the height below the header, through stretch 1.
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("HelpDockContentHost"));
    layout->addWidget(host, 1);
    return dock;
}

QWidget* MainWindow::BuildEditorPane() {
    // The pane stacks the editor tabs (stretch 1), a 6-pixel splitter bar and the messages pane,
    // with no margins or spacing.
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("EditorPaneGrid"));
    grid->setMinimumWidth(200);
    auto* rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    QFrame* tabsBorder = ShellPanel();
    auto* tabsLayout = new QVBoxLayout(tabsBorder);
    tabsLayout->setContentsMargins(1, 1, 1, 1);
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("EditorTabControl"));
    SetClasses(tabs, {QStringLiteral("shell-tabs")});
    tabs->setDocumentMode(true);
    tabsLayout->addWidget(tabs);
    rows->addWidget(tabsBorder, 1);

    // The callback gets the vertical drag distance. Because the messages pane lies below the bar,
    // dragging down shrinks it by the same amount: a height of 200 with a drag of 30 down becomes
    // 170. While PaneHeight is unset, dragging does nothing.
    auto* splitter = new GridSplitter([this](int deltaY) {
        if (m_messagesRows.PaneHeight) SetMessagesPaneHeight(*m_messagesRows.PaneHeight - deltaY);
    });
    splitter->setObjectName(QStringLiteral("MessagesGridSplitter"));
    splitter->setFixedHeight(6);
    rows->addWidget(splitter);

    QFrame* messages = ShellPanel();
    messages->setObjectName(QStringLiteral("MessagesPane"));
    // The toggle shows a text glyph rather than an icon; its click runs ToggleMessagesPane_Click
    // through RunHandler.
    auto* toggle = new QPushButton(QStringLiteral("▾"));
    toggle->setObjectName(QStringLiteral("MessagesToggleButton"));
    SetClasses(toggle, {QStringLiteral("panel-toggle-button")});
    connect(toggle, &QPushButton::clicked, this, [this] { RunHandler(&MainWindow::ToggleMessagesPane_Click); });
    auto* messagesLayout = new QVBoxLayout(messages);
    messagesLayout->setContentsMargins(1, 1, 1, 1);
    messagesLayout->setSpacing(0);
    // The messages header has spacing 0 on its right, since the toggle is its only control.
    messagesLayout->addWidget(
        PanelHeader(QStringLiteral("MessageTextOutline"), BoldLabel(QStringLiteral("Messages")), {toggle}, 0));
    // The output is read-only, keeps no undo history, wraps at the widget's width and has no
    // frame, so the shell panel's border is the only one.
    auto* output = new QPlainTextEdit;
    output->setObjectName(QStringLiteral("OutputTextBox"));
    SetClasses(output, {QStringLiteral("output-pane")});
    output->setReadOnly(true);
    output->setUndoRedoEnabled(false);
    output->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    output->setFrameShape(QFrame::NoFrame);
    messagesLayout->addWidget(output, 1);
    // Added without stretch, the messages pane keeps its own height while the tabs above take the
    // spare height.
    rows->addWidget(messages);
    return grid;
}

QWidget* MainWindow::BuildSidePanel() {
    // The side panel's tab widget holds four navigation lists and then the assistant panel, each
    // tab with a 16-pixel icon tinted by the window foreground brush.
    QFrame* panel = ShellPanel();
    panel->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* tabs = new QTabWidget;
    SetClasses(tabs, {QStringLiteral("shell-tabs")});
    tabs->setDocumentMode(true);
    tabs->setIconSize(QSize(16, 16));
    tabs->setUsesScrollButtons(false);
    // Each list is named, given the "funcs-list" class and no frame, and added as a tab under the
    // given title.
    const auto listTab = [&](const char* title, const char* icon, const char* name) {
        auto* list = new QListWidget;
        list->setObjectName(QString::fromLatin1(name));
        SetClasses(list, {QStringLiteral("funcs-list")});
        list->setFrameShape(QFrame::NoFrame);
        tabs->addTab(list, ThemeBrushIcon(QString::fromLatin1(icon), QStringLiteral("WindowForegroundBrush")),
                     QString::fromLatin1(title));
    };
    listTab("Funcs", "FunctionVariant", "FuncsListBox");
    listTab("Vars", "Variable", "VarsListBox");
    listTab("Types", "Variable", "TypesListBox");
    listTab("Labels", "LabelOutline", "LabelsListBox");
    // The assistant panel is the fifth tab, after the four lists.
    tabs->addTab(BuildAssistantPanel(),
                 ThemeBrushIcon(QStringLiteral("RobotOutline"), QStringLiteral("WindowForegroundBrush")),
                 QStringLiteral("AI"));
    layout->addWidget(tabs);
    return panel;
}

QWidget* MainWindow::BuildAssistantPanel() {
    auto* root = new QWidget;
    // The panel's two states, signed out and signed in, share grid cell (0,0) and overlap; only
    // one of them is visible.
    auto* cell = new QGridLayout(root);
    cell->setContentsMargins(4, 4, 4, 4);

    // Not signed in.
    auto* unauthorized = new QWidget;
    unauthorized->setObjectName(QStringLiteral("AssistantUnauthorizedPanel"));
    auto* u = new QVBoxLayout(unauthorized);
    // The stretches above and below the sign-in block and info block centre them vertically.
    u->addStretch(1);
    auto* signIn = new QVBoxLayout;
    signIn->setSpacing(10);
    signIn->addWidget(new MaterialIcon(QStringLiteral("RobotOutline"), 48), 0, Qt::AlignHCenter);
    signIn->addWidget(BoldLabel(QStringLiteral("Sign in to use Copilot chat"), QFont::DemiBold), 0, Qt::AlignHCenter);
    auto* signInButton = new QPushButton(QStringLiteral("Authorize"));
    signInButton->setObjectName(QStringLiteral("AssistantSignInButton"));
    signInButton->setMinimumWidth(120);
    connect(signInButton, &QPushButton::clicked, this,
            [this] { RunHandler(&MainWindow::AssistantSignInButton_Click); });
    signIn->addWidget(signInButton, 0, Qt::AlignHCenter);
    u->addLayout(signIn);
    auto* info = new QVBoxLayout;
    info->setSpacing(8);
    info->setContentsMargins(8, 12, 8, 0);
    // The information label wraps and is centred; it starts empty, like the code label.
    auto* infoLabel = new QLabel;
    infoLabel->setObjectName(QStringLiteral("AssistantAuthorizationInfoLabel"));
    infoLabel->setWordWrap(true);
    infoLabel->setAlignment(Qt::AlignCenter);
    // The code label starts empty and is bold at a fixed 22 pixels, larger than the text around
    // it.
    auto* codeLabel = BoldLabel(QString());
    codeLabel->setObjectName(QStringLiteral("AssistantAuthCodeLabel"));
    QFont codeFont = codeLabel->font();
    codeFont.setPixelSize(22);
    codeLabel->setFont(codeFont);
    codeLabel->setAlignment(Qt::AlignCenter);
    info->addWidget(infoLabel);
    info->addWidget(codeLabel);
    u->addLayout(info);
    u->addStretch(1);

    // Signed in.
    auto* authorized = new QWidget;
    authorized->setObjectName(QStringLiteral("AssistantAuthorizedPanel"));
    // The signed-in panel starts hidden, so the sign-in prompt is what shows first.
    authorized->setVisible(false);
    auto* a = new QVBoxLayout(authorized);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(6);
    // The transcript scrolls only vertically; being widget-resizable, the transcript panel follows
    // the viewport's width.
    auto* transcriptView = new QScrollArea;
    transcriptView->setObjectName(QStringLiteral("AssistantTranscriptScrollViewer"));
    transcriptView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transcriptView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    transcriptView->setWidgetResizable(true);
    auto* transcript = new QWidget;
    transcript->setObjectName(QStringLiteral("AssistantTranscriptPanel"));
    auto* t = new QVBoxLayout(transcript);
    t->setContentsMargins(0, 2, 0, 2);
    t->setSpacing(4);
    // This leading stretch takes the spare height above anything the layout receives after it.
    t->addStretch(1);
    transcriptView->setWidget(transcript);
    a->addWidget(transcriptView, 1);

    // Every icon button is a fixed 30x26 with a 16-pixel tinted icon, and its click runs the given
    // handler through RunHandler.
    const auto iconButton = [this](const char* name, const char* toolTip, const char* icon, Handler handler) {
        auto* b = new QPushButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(toolTip));
        b->setIcon(ButtonForegroundIcon(QString::fromLatin1(icon), b));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(30, 26);
        connect(b, &QPushButton::clicked, this, [this, handler] { RunHandler(handler); });
        return b;
    };
    auto* prompt = new QHBoxLayout;
    prompt->setSpacing(4);
    auto* promptBox = new QPlainTextEdit;
    promptBox->setObjectName(QStringLiteral("AssistantPromptTextBox"));
    promptBox->setPlaceholderText(QStringLiteral("Ask assistant or use /read, /search, /replace, /run"));
    promptBox->setFixedHeight(64);
    prompt->addWidget(promptBox, 1);
    // Send and Stop share one grid cell, as Debug and Stop do on the toolbar; Stop starts hidden.
    auto* sendCell = new QGridLayout;
    QPushButton* stopButton =
        iconButton("AssistantStopButton", "Stop request", "Stop", &MainWindow::AssistantStopButton_Click);
    stopButton->setVisible(false);
    sendCell->addWidget(iconButton("AssistantSendButton", "Send", "Send", &MainWindow::AssistantSendButton_Click), 0,
                        0);
    sendCell->addWidget(stopButton, 0, 0);
    prompt->addLayout(sendCell);
    a->addLayout(prompt);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    actions->addWidget(iconButton("AssistantModelMenuButton", "Assistant options", "TuneVariant",
                                  &MainWindow::AssistantModelMenuButton_Click));
    actions->addWidget(
        iconButton("AssistantSignOutButton", "Sign out", "Logout", &MainWindow::AssistantSignOutButton_Click));
    // Clear, undo and accept start disabled; the two buttons above them start enabled.
    for (auto [name, tip, icon, handler] :
         {std::tuple{"AssistantClearButton", "Clear conversation", "Broom", &MainWindow::AssistantClearButton_Click},
          std::tuple{"AssistantUndoButton", "Undo last agent changes", "Undo", &MainWindow::AssistantUndoButton_Click},
          std::tuple{"AssistantAcceptButton", "Accept agent changes", "Check",
                     &MainWindow::AssistantAcceptButton_Click}}) {
        QPushButton* b = iconButton(name, tip, icon, handler);
        b->setEnabled(false);
        actions->addWidget(b);
    }
    actions->addStretch(1);
    a->addLayout(actions);

    // Both state panels go into the same cell, with the signed-out one visible.
    cell->addWidget(unauthorized, 0, 0);
    cell->addWidget(authorized, 0, 0);
    return root;
}

}  // namespace ZavikBasic::Ide
