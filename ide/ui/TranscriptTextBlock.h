#pragma once
// Plain text of the assistant's transcript that the user can select: it wraps at word
// boundaries and, for a word longer than the line, inside the word; it is as tall as its
// text and leaves scrolling to the transcript. Never interpreted as markup. Also the
// height rule of the transcript's sideways-scrolling code boxes.

#include <QTextEdit>

namespace ZavikBasic::Ide {

class TranscriptTextBlock : public QTextEdit {
public:
    explicit TranscriptTextBlock(const QString& text = QString(), QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// Keeps a scroll area (a code block's box or editor) as tall as its content, plus the
// horizontal scroll bar while that is shown, so that a wide line scrolls sideways inside
// the box instead of widening the transcript.
void FitHeightWithSidewaysScrollBar(QAbstractScrollArea* area, int contentHeight);

}  // namespace ZavikBasic::Ide
