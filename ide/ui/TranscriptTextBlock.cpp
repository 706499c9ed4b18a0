/*
 * Makes a read-only QTextEdit size itself to its wrapped text instead of scrolling. It reports a
 * height for each width and asks its layout again when its text or width changes. The free
 * function applies the same rule to a scroll area whose only scroll bar is horizontal.
 */
#include "TranscriptTextBlock.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace ZavikBasic::Ide {

TranscriptTextBlock::TranscriptTextBlock(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setPlainText(text);
}

void TranscriptTextBlock::setText(const QString& text) {
    setPlainText(text);
    updateGeometry();
}

int TranscriptTextBlock::heightForWidth(int width) const {
    // Measured on a copy set to the widget's font, so asking about a width never lays out the
    // shown document again; the width is kept at least 1.
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setDefaultFont(font());
    measured->setTextWidth(std::max(1, width - 2 * frameWidth()));
    return static_cast<int>(std::ceil(measured->size().height())) + 2 * frameWidth();
}

QSize TranscriptTextBlock::sizeHint() const {
    const int width = std::max(QTextEdit::sizeHint().width(), 100);
    return {width, heightForWidth(width)};
}

QSize TranscriptTextBlock::minimumSizeHint() const { return {16, fontMetrics().lineSpacing()}; }

void TranscriptTextBlock::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // The layout asks heightForWidth; this keeps the block right when it is not asked.
    const int wanted = heightForWidth(width());
    if (height() != wanted) updateGeometry();
}

// Ignored so the wheel scrolls the transcript around the block, which has no scroll bars of its
// own.
void TranscriptTextBlock::wheelEvent(QWheelEvent* event) { event->ignore(); }

void FitHeightWithSidewaysScrollBar(QAbstractScrollArea* area, int contentHeight) {
    QScrollBar* bar = area->horizontalScrollBar();
    const auto fit = [area, bar, contentHeight] {
        const int frame = 2 * area->frameWidth();
        // With content 120, a frame of 1 and a bar 12 tall, this gives 134 while the bar has range
        // to scroll and 122 otherwise.
        area->setFixedHeight(contentHeight + frame + (bar->maximum() > 0 ? bar->sizeHint().height() : 0));
    };
    // Fitted again on each range change, since whether the bar's height is counted follows its
    // range.
    QObject::connect(bar, &QScrollBar::rangeChanged, area, fit);
    fit();
}

}  // namespace ZavikBasic::Ide
