// The transcript of the assistant panel: framed messages, the reply streaming in, and the
// hand-over of updates from the provider's threads to one flush on the UI thread.
#include "AssistantMarkdownView.h"
#include "BackgroundPriority.h"
#include "MainWindow.h"
#include "MainWindowAssistant.h"
#include "TranscriptTextBlock.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

namespace ZavikBasic::Ide {

using namespace Assistant;

namespace {

// Drops only trailing whitespace and keeps leading indentation, so "  hi \n\n" becomes "  hi";
// text that is all whitespace becomes an empty string.
QString TrimEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

// HexArgb gives the "#AARRGGBB" form, so a theme colour with transparency keeps its alpha inside
// the style sheets below.
QString Css(const QColor& color) { return color.name(QColor::HexArgb); }

}  // namespace

QWidget* MainWindowAssistant::CreateAssistantMessageItem(const QString& role, QWidget* content) {
    // The "You" role takes one accent brush and every other role another, so the left border tells
    // the user's messages from the rest.
    const QColor accent =
        role == QStringLiteral("You")
            ? MainWindow::GetThemeBrush(QStringLiteral("CheckAccentBrush"), QColor(0x80, 0x00, 0x80))
            : MainWindow::GetThemeBrush(QStringLiteral("SelectionBorderBrush"), QColor(0x80, 0x80, 0x80));
    const QColor headerBackground =
        MainWindow::GetThemeBrush(QStringLiteral("TabActiveBackgroundBrush"), QColor(0x80, 0x80, 0x80));
    const QColor foreground = MainWindow::GetThemeBrush(QStringLiteral("WindowForegroundBrush"), QColor(0, 0, 0));
    const QColor bodyBackground =
        MainWindow::GetThemeBrush(QStringLiteral("ButtonFaceBrush"), QColor(0xFF, 0xFF, 0xFF));

    // Each frame's style sheet uses an id selector on its own object name, so its border or
    // background stays on that frame and does not cascade into the child widgets inside it.
    auto* item = new QFrame;
    item->setObjectName(QStringLiteral("AssistantMessageItem"));
    item->setStyleSheet(
        QStringLiteral("#AssistantMessageItem { border: none; border-left: 3px solid %1; }").arg(Css(accent)));
    auto* stack = new QVBoxLayout(item);
    // The 3-pixel left margin matches the 3px accent border, so the header and body sit beside the
    // accent line rather than over it.
    stack->setContentsMargins(3, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("AssistantMessageHeader"));
    header->setStyleSheet(
        QStringLiteral("#AssistantMessageHeader { background: %1; border: none; }").arg(Css(headerBackground)));
    auto* h = new QVBoxLayout(header);
    h->setContentsMargins(8, 4, 8, 4);
    auto* roleLabel = new QLabel;
    // Plain text format keeps a role string from ever being read as rich text.
    roleLabel->setTextFormat(Qt::PlainText);
    roleLabel->setText(role);
    roleLabel->setObjectName(QStringLiteral("AssistantMessageRole"));
    QFont font = roleLabel->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    roleLabel->setFont(font);
    roleLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Css(foreground)));
    h->addWidget(roleLabel);
    stack->addWidget(header);

    auto* body = new QFrame;
    body->setObjectName(QStringLiteral("AssistantMessageBody"));
    body->setStyleSheet(
        QStringLiteral("#AssistantMessageBody { background: %1; border: none; }").arg(Css(bodyBackground)));
    auto* b = new QVBoxLayout(body);
    b->setContentsMargins(8, 6, 8, 6);
    // Adding the content to the body's layout reparents it, so the returned item owns the content
    // widget and deleting the item deletes it too.
    b->addWidget(content);
    stack->addWidget(body);
    return item;
}

// Wraps the text in a TranscriptTextBlock; the optional textBlock out-parameter hands that block
// back to callers that must change its text later, and nullptr is allowed.
QWidget* MainWindowAssistant::CreateAssistantMessageItem(const QString& role, const QString& text,
                                                         TranscriptTextBlock** textBlock) {
    auto* label = new TranscriptTextBlock(text);
    label->setObjectName(QStringLiteral("AssistantMessageText"));
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("QTextEdit { color: %1; background: transparent; }")
            .arg(Css(MainWindow::GetThemeBrush(QStringLiteral("WindowForegroundBrush"), QColor(0, 0, 0)))));
    if (textBlock) *textBlock = label;
    return CreateAssistantMessageItem(role, label);
}

void MainWindowAssistant::AppendAssistantMessage(const QString& role, const QString& text) {
    // Only the "Assistant" role is rendered as markdown with theme colours; every other role is
    // shown as a plain text block; both are trimmed at the end first.
    QWidget* item = role == QStringLiteral("Assistant")
                        ? CreateAssistantMessageItem(
                              role, BuildAssistantMarkdownContent(TrimEnd(text), AssistantMarkdownColors::FromTheme()))
                        : CreateAssistantMessageItem(role, TrimEnd(text), nullptr);
    if (m_transcriptPanel) m_transcriptPanel->layout()->addWidget(item);
    if (m_clearButton) m_clearButton->setEnabled(true);
    ScrollTranscriptToEnd();
}

// Each call adds another pair of connections to the same scroll bar, so it is meant to run once
// per transcript scroll area.
void MainWindowAssistant::FollowNewestMessages() {
    if (!m_transcriptScroll) return;
    QScrollBar* bar = m_transcriptScroll->verticalScrollBar();
    // Messages grow after they are added (text wraps once laid out, replies stream in):
    // each growth keeps the end in view while the user stays at it.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_followNewest) bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_followNewest = value >= bar->maximum() - FollowSlack; });
}

void MainWindowAssistant::ScrollTranscriptToEnd() {
    // The scroll is deferred through PostAtBackgroundPriority, and m_followNewest is checked when
    // it runs, so a user who scrolled away in between is not pulled back.
    PostAtBackgroundPriority(this, [this] {
        if (m_transcriptScroll && m_followNewest)
            m_transcriptScroll->verticalScrollBar()->setValue(m_transcriptScroll->verticalScrollBar()->maximum());
    });
}

void MainWindowAssistant::BeginAssistantStreamingMessage() {
    // Any earlier streaming item is removed first, so at most one placeholder is in the
    // transcript.
    ClearAssistantActionMessage();
    TranscriptTextBlock* text = nullptr;
    // The placeholder shows "Thinking…" until a status or the first text arrives; the text block
    // is kept to be rewritten by each flush.
    QWidget* item = CreateAssistantMessageItem(QStringLiteral("Assistant"), QStringLiteral("Thinking\u2026"), &text);
    m_streamingMessageItem = item;
    m_streamingMessageText = text;
    if (m_transcriptPanel) m_transcriptPanel->layout()->addWidget(item);
    if (m_clearButton) m_clearButton->setEnabled(true);
    // The accumulated text, the content flag and the hand-over are all reset, so nothing from the
    // previous reply leaks into this one.
    m_streamedText.clear();
    m_streamHasContent = false;
    m_stream->Begin();
    ScrollTranscriptToEnd();
}

void MainWindowAssistant::QueueAssistantStreamUpdate(const AssistantStreamUpdate& update) {
    StreamUpdateHandler()(update);
}

std::function<void(const AssistantStreamUpdate&)> MainWindowAssistant::StreamUpdateHandler() {
    // The handler copies the shared m_stream and only a QPointer to the panel, so a provider may
    // keep and call it after the panel is gone.
    return [self = QPointer<MainWindowAssistant>(this), stream = m_stream](const AssistantStreamUpdate& update) {
        // Background posts are made on the UI thread; other threads hop there first.
        const auto post = [&self](std::function<void(MainWindowAssistant&)> action) {
            // On the UI thread the post goes straight to background priority, and only while the
            // panel still exists.
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                if (self) PostAtBackgroundPriority(self.data(), [panel = self.data(), action] { action(*panel); });
                return;
            }
            // Other threads first hop to the panel through PostToPanel, and the
            // background-priority post is then made from the UI thread.
            PostToPanel(self, [action](MainWindowAssistant& panel) {
                PostAtBackgroundPriority(&panel, [panel = &panel, action] { action(*panel); });
            });
        };
        // File changes with a non-blank path bypass the stream: each one is applied on its own
        // rather than merged with other pending updates.
        if (update.Kind == AssistantStreamUpdateKind::FileChanged && update.FilePath &&
            !update.FilePath->trimmed().isEmpty()) {
            post([update](MainWindowAssistant& panel) {
                // The QPointer is checked again when the guarded action runs; if the panel is gone
                // by then, a ready future stands in for the change.
                const QPointer<MainWindowAssistant> target(&panel);
                panel.m_window->RunUiGuardedAsync(std::function<QFuture<void>()>([target, update] {
                    return target ? target->ApplyAssistantFileChangeAsync(update) : QtFuture::makeReadyFuture();
                }));
            });
            return;
        }
        // A flush is posted only when Queue returns true; the flush then takes whatever is pending
        // in one TakePending call.
        if (stream->Queue(update)) post([](MainWindowAssistant& panel) { panel.FlushAssistantStreamUpdates(); });
    };
}

void MainWindowAssistant::FlushAssistantStreamUpdates() {
    const std::optional<AssistantStreamHandOver::Pending> pending = m_stream->TakePending();
    if (!pending || !m_streamingMessageItem || !m_streamingMessageText) return;
    // Text is appended to the whole reply and the block rewritten with it; a non-blank status
    // shows only before the first text, e.g. a status replaces "Thinking…", the first chunk
    // replaces the status, and later statuses are ignored.
    if (!pending->Text.isEmpty()) {
        m_streamHasContent = true;
        m_streamedText += pending->Text;
        m_streamingMessageText->setText(m_streamedText);
    } else if (!m_streamHasContent && pending->Status && !pending->Status->trimmed().isEmpty()) {
        m_streamingMessageText->setText(*pending->Status);
    }
    ScrollTranscriptToEnd();
}

void MainWindowAssistant::EndAssistantStreamingMessage() {
    // The last pending update is flushed before the stream ends, then the streaming item is
    // removed.
    FlushAssistantStreamUpdates();
    m_stream->End();
    ClearAssistantActionMessage();
}

void MainWindowAssistant::ClearAssistantActionMessage() {
    // The text block is a child of the item and is deleted with it; both pointers are then reset.
    if (m_streamingMessageItem) delete m_streamingMessageItem.data();
    m_streamingMessageItem = nullptr;
    m_streamingMessageText = nullptr;
}

}  // namespace ZavikBasic::Ide
