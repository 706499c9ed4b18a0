// The document editor's painters as painted offscreen: tints, squiggles, guides,
// separators and the indicator bar; hover tool tips, bar clicks, marks following edits,
// theme and preference changes.
#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/shell/App.h"
#include "ide/ui/CodeEditor.h"
#include "ide/ui/DocumentWorkspace.h"
#include "ide/ui/EditorDebugLineRenderer.h"
#include "ide/ui/EditorDiagnosticRenderer.h"
#include "ide/ui/EditorIndicatorBar.h"
#include "ide/ui/EditorRoutineSeparatorRenderer.h"
#include "ide/ui/EditorScopeGuideRenderer.h"
#include "ide/ui/MainWindow.h"
#include "ide/ui/ZavikBasicSyntaxColorizer.h"
#include "UiTestSupport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

const QString Program = QStringLiteral(
    "x = 1\n"
    "Function Twice(a)\n"
    "    For i = 1 To 3\n"
    "        a = a + i\n"
    "    Next\n"
    "    Return a * 2\n"
    "End Function\n"
    "\n"
    "Say = Twice(x)\n");

// Opens a main window with one document tab holding Program and keeps that tab's editor and its
// painter services for the tests. It waits until the scope guides and the document's own analysis
// have arrived, so later asynchronous results do not overwrite what a test sets up.
class CodeEditorRenderingTest : public UiTest {
protected:
    // The window is shown and exposed before the tab is created, so the editor has real geometry
    // when rows and pixels are measured. A failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_unique<MainWindow>();
        window->resize(1100, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        document = window->CreateDocumentTab(QStringLiteral("a.zb"), QString(), Program);
        editor = document->Editor;
        services = document->Services;
        ASSERT_TRUE(editor && services.IndicatorBar && services.ScopeGuideRenderer);
        // The caret inside the loop gives an active scope guide; guides arrive asynchronously,
        // hence the wait below.
        editor->SetCaretLocation(4, 1);  // inside the loop
        ASSERT_TRUE(QTest::qWaitFor([&] { return !services.ScopeGuideRenderer->Guides().empty(); }, 10000));
        // The document's own analysis first, so that it does not replace what a test shows.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return document->Analysis.SemanticModel || !document->Analysis.Diagnostics->empty(); }, 20000));
        QCoreApplication::processEvents();
        editor->verticalScrollBar()->setValue(0);  // line 1 at the top, whatever the layout did
        // Called only for its side effect: painting once lays the rows out, so Row and TextRect
        // work from the start.
        Grab();
    }
    void TearDown() override {
        // The window and its editors are destroyed before the base teardown runs.
        window.reset();
        UiTest::TearDown();
    }

    // Only the viewport is grabbed, and the tests read pixels from this image at the row positions
    // the editor reports.
    QImage Grab() const { return editor->viewport()->grab().toImage(); }
    // Searches the visible rows by their 1-based line number. A line that is not shown records a
    // non-fatal failure and returns a default row, so the test keeps running.
    VisualRow Row(qint32 line) const {
        for (const VisualRow& row : editor->VisibleRows())
            if (row.LineNumber == line) return row;
        ADD_FAILURE() << "line " << line << " is not shown";
        return {};
    }
    // The first rectangle of a text range, in whole pixels.
    QRect TextRect(qint32 line, qint32 column, qint32 length) const {
        Grab();  // lays the lines out
        const qint32 offset = editor->document()->findBlockByNumber(line - 1).position() + column - 1;
        const std::vector<QRectF> rects = editor->TextRangeRects(offset, length);
        if (rects.empty()) ADD_FAILURE() << "line " << line << " is not laid out";
        // toAlignedRect rounds outward, so the integer rectangle covers every pixel the text range
        // touches.
        return rects.empty() ? QRect() : rects.front().toAlignedRect();
    }
    // A plain move with no buttons, sent synchronously to the viewport, which is where hover tool
    // tips are driven.
    void MoveMouse(QPoint position) {
        QMouseEvent move(QEvent::MouseMove, position, editor->viewport()->mapToGlobal(position), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &move);
    }
    // The y value is in the bar's own coordinates and is truncated to int. x = 5 falls inside the
    // bar's first column.
    void ClickBar(double y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(services.IndicatorBar, button, Qt::NoModifier, QPoint(5, int(y)));
    }

    std::unique_ptr<MainWindow> window;
    std::shared_ptr<DocumentTab> document;
    CodeEditor* editor = nullptr;
    EditorServices services;
};

// Alpha is ignored, so pixels are compared by their red, green and blue values only.
bool SameColor(QRgb a, QRgb b) { return qRed(a) == qRed(b) && qGreen(a) == qGreen(b) && qBlue(a) == qBlue(b); }

// Fills the whole view opaque, in the given layer, and records the order of its draws.
struct FillRenderer : EditorBackgroundRenderer {
    // The editor takes ownership of the renderer. The order vector is only pointed to and belongs
    // to the test.
    FillRenderer(Layer layer, QColor color, std::vector<QColor>* order) : layer(layer), color(color), order(order) {}
    Layer DrawLayer() const override { return layer; }
    void Draw(QPainter& painter) override {
        // painter.window() is the painter's whole logical area, so each draw covers the view
        // completely.
        painter.fillRect(painter.window(), color);
        order->push_back(color);
    }
    Layer layer;
    QColor color;
    std::vector<QColor>* order;
};

// The Selection renderer is added before the Background one, yet Background must draw first.
// Drawing therefore follows the layer, not the order of addition.
TEST_F(CodeEditorRenderingTest, RenderersPaintByLayerUnderTheText) {
    std::vector<QColor> order;
    const QColor selectionLayer(0, 200, 0), backgroundLayer(200, 0, 200);
    editor->AddBackgroundRenderer(
        std::make_unique<FillRenderer>(EditorBackgroundRenderer::Layer::Selection, selectionLayer, &order));
    editor->AddBackgroundRenderer(
        std::make_unique<FillRenderer>(EditorBackgroundRenderer::Layer::Background, backgroundLayer, &order));
    const QImage image = Grab();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], backgroundLayer);
    EXPECT_EQ(order[1], selectionLayer);
    // The last layer covers the view, and the text is painted over it.
    const QRect text = TextRect(2, 1, 8);  // "Function"
    int dark = 0;                          // pixels of glyphs
    // Counts pixels in the word's rectangle that differ from the green fill. More than 10 of them
    // means glyphs were painted over the last layer.
    for (int x = text.left(); x < text.right(); ++x)
        for (int y = text.top(); y < text.bottom(); ++y) dark += QColor(image.pixel(x, y)) != selectionLayer;
    EXPECT_GT(dark, 10);
    EXPECT_EQ(QColor(image.pixel(image.width() - 5, image.height() - 5)), selectionLayer);
}

TEST_F(CodeEditorRenderingTest, DebugTintsFillTheirRowsAcrossTheView) {
    const QImage before = Grab();
    const VisualRow row = Row(1);
    const int y = int(row.Top + row.Height / 2);
    const int blankX = editor->viewport()->width() - 10;
    // The first argument is the breakpoint lines and the second the paused line (none here). The
    // sample point lies at the right edge, where no text is drawn, so any change there comes from
    // the tint.
    services.UpdateDebugState({1}, std::nullopt);
    const QImage tinted = Grab();
    EXPECT_FALSE(SameColor(before.pixel(blankX, y), tinted.pixel(blankX, y)));

    // The paused line's tint goes over the breakpoint's.
    services.UpdateDebugState({1}, 1);
    const QImage paused = Grab();
    EXPECT_FALSE(SameColor(tinted.pixel(blankX, y), paused.pixel(blankX, y)));
    // Other rows stay untouched.
    const int otherY = int(Row(9).Top + 2);
    EXPECT_TRUE(SameColor(before.pixel(blankX, otherY), paused.pixel(blankX, otherY)));
}

TEST_F(CodeEditorRenderingTest, SquigglePixelsLieOnlyUnderTheirSpan) {
    // The caret moves before the first grab, so whatever the caret changes appears in both images.
    editor->SetCaretLocation(9, 1);
    const QImage before = Grab();
    services.DiagnosticRenderer->UpdateDiagnostics({{QStringLiteral("Unknown name 'Twice'."), 9, 7, 5, {}}});
    const QImage after = Grab();
    const QRect span = TextRect(9, 7, 5);
    int changed = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (SameColor(before.pixel(x, y), after.pixel(x, y))) continue;
            ++changed;
            // Every changed pixel must lie within the span, widened by one pixel on each side and
            // one pixel below.
            EXPECT_TRUE(span.adjusted(-1, 0, 1, 1).contains(x, y)) << x << "," << y;
        }
    }
    // At least as many changed pixels as the span is wide, so the mark runs along the whole word.
    EXPECT_GT(changed, span.width());
}

TEST_F(CodeEditorRenderingTest, HoverOverASquiggleShowsItsMessageAndLeavingHidesIt) {
    // Both diagnostics cover the same span, and the tip must show only the first one's message.
    services.DiagnosticRenderer->UpdateDiagnostics(
        {{QStringLiteral("First."), 9, 7, 5, {}}, {QStringLiteral("Second."), 9, 7, 5, {}}});
    const QRect span = TextRect(9, 7, 5);
    MoveMouse(span.center());
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("First."));
    // Forty pixels right of the span on the same row is off every diagnostic, so the tip must
    // close.
    MoveMouse(QPoint(span.right() + 40, span.center().y()));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));

    // Diagnostics going away close an open tool tip.
    MoveMouse(span.center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    services.DiagnosticRenderer->UpdateDiagnostics({});
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

TEST_F(CodeEditorRenderingTest, BarClicksToggleTheBreakpointOfTheClickedRow) {
    EditorIndicatorBar* bar = services.IndicatorBar;
    // The viewport's origin mapped into the bar, so a row's Top in viewport coordinates plus this
    // shift gives its y in the bar.
    const double shift = bar->mapFromGlobal(editor->viewport()->mapToGlobal(QPoint(0, 0))).y();
    const VisualRow row = Row(4);
    ClickBar(shift + row.Top + row.Height / 2);
    // One click must update the document, the bar's state and the debug line renderer together.
    EXPECT_EQ(document->Breakpoints, std::set<qint32>{4});
    EXPECT_EQ(bar->State().Breakpoints, std::set<qint32>{4});
    EXPECT_EQ(services.DebugLineRenderer->Breakpoints(), std::set<qint32>{4});
    // The dot is painted in the first column of that row, and nowhere else.
    const QImage image = bar->grab().toImage();
    const QRgb stop = TestApp().Brushes().Color(QStringLiteral("StopAccentBrush")).rgb();
    int inRow = 0, elsewhere = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!SameColor(image.pixel(x, y), stop)) continue;
            // A pixel counts as in the row if it lies in the first column and between the row's
            // top and bottom in bar coordinates.
            const bool inside = x < bar->ColumnWidth() && y >= shift + row.Top && y <= shift + row.Top + row.Height;
            (inside ? inRow : elsewhere)++;
        }
    // On failure, the stream prints the geometry needed to see where the dot landed.
    EXPECT_GT(inRow, 20) << shift << " " << row.Top << " " << row.Height << " " << bar->ColumnWidth() << " "
                         << image.height() << " " << bar->height();
    EXPECT_EQ(elsewhere, 0);

    ClickBar(shift + row.Top + row.Height / 2, Qt::RightButton);  // right clicks do nothing
    EXPECT_EQ(document->Breakpoints, std::set<qint32>{4});
    // Any point inside the same row toggles the same breakpoint: one pixel below the row's top
    // removes it.
    ClickBar(shift + row.Top + 1);
    EXPECT_TRUE(document->Breakpoints.empty());
    const VisualRow blank = Row(8);  // an empty line holds no breakpoint
    ClickBar(shift + blank.Top + blank.Height / 2);
    EXPECT_TRUE(bar->State().Breakpoints.empty());
    // Below the last line: the caret's line.
    editor->SetCaretLocation(6, 1);
    // Three pixels above the bar's bottom edge lies below the last text row, so the click falls to
    // the caret's line, 6.
    ClickBar(bar->height() - 3);
    EXPECT_EQ(document->Breakpoints, std::set<qint32>{6});
}

TEST_F(CodeEditorRenderingTest, MarksMoveWithTheirLinesBeforeAnyAnalysis) {
    const EditorAnalysis analysis =
        EditorAnalysisBuilder::Analyze(Program + QStringLiteral("y = Nope(1)\n"), QString(), QString(), nullptr);
    services.IndicatorBar->UpdateAnalysis(analysis, QStringLiteral("<editor>"));
    const IndicatorMap before = services.IndicatorBar->State().Indicators;
    ASSERT_FALSE(before.empty());
    document->Breakpoints = {6};
    document->ActiveExecutionLine = 9;
    window->UpdateDocumentDebugState(document);

    editor->SetCaretLocation(4, 100);  // end of line 4
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    // Checked right after the keystroke with no new analysis, so the marks must move with the edit
    // alone.
    EXPECT_EQ(services.IndicatorBar->State().Breakpoints, std::set<qint32>{7});
    EXPECT_EQ(services.IndicatorBar->State().ExecutionLine, 10);
    EXPECT_EQ(services.DebugLineRenderer->Breakpoints(), std::set<qint32>{7});
    EXPECT_EQ(document->Breakpoints, std::set<qint32>{7});
    IndicatorMap expected;
    for (const auto& [line, flags] : before) expected[line > 4 ? line + 1 : line] |= flags;
    EXPECT_EQ(services.IndicatorBar->State().Indicators, expected);

    // Removing the breakpoint's line drops it.
    editor->SetCaretLocation(7, 1);
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_TRUE(services.IndicatorBar->State().Breakpoints.empty());
    EXPECT_TRUE(document->Breakpoints.empty());
}

// Whether the call on line 9 shows Twice as a user routine.
bool CallIsColouredAsRoutine(CodeEditor* editor) {
    const QTextBlock call = editor->document()->findBlockByNumber(8);
    for (const QTextLayout::FormatRange& range : call.layout()->formats())
        if (range.start == 6 &&
            range.format.foreground().color() == ZavikBasicSyntaxColorizer::GetBrush(SyntaxKind::UserRoutine))
            return true;
    return false;
}

TEST_F(CodeEditorRenderingTest, ARoutineThatComesOrGoesRecoloursTheLinesThatNameIt) {
    const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(Program, QString(), QString(), nullptr);
    // The cycle of known, empty and known again checks that the colour is both added and removed.
    services.UpdateAnalysis(analysis, QStringLiteral("<editor>"));
    ASSERT_TRUE(CallIsColouredAsRoutine(editor));
    services.UpdateAnalysis(EditorAnalysis::Empty(), QStringLiteral("<editor>"));
    EXPECT_FALSE(CallIsColouredAsRoutine(editor));
    services.UpdateAnalysis(analysis, QStringLiteral("<editor>"));
    EXPECT_TRUE(CallIsColouredAsRoutine(editor));

    // Suffixes and case do not hide a name.
    EditorAnalysisNames before;
    EditorAnalysisNames after;
    after.RoutineKinds.try_emplace(QStringLiteral("Twice%"), ZavikBasic::Compiler::eRoutineKind::Function);
    after.LocalNames.insert(QStringLiteral("count#"));
    before.LocalNames.insert(QStringLiteral("kept"));
    after.LocalNames.insert(QStringLiteral("KEPT"));
    // "Twice%" and "count#" are new names once their suffixes are dropped. "kept" and "KEPT" count
    // as the same name, so it is not reported. The list is sorted so that the comparison does not
    // depend on the order returned.
    std::vector<QString> changed = GetChangedNames(before, after);
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<QString>{QStringLiteral("Twice"), QStringLiteral("count")}));
}

// A program that stops parsing loses every routine at once. The lines shown change colour
// with the result; the lines out of view follow in short slices, without another edit.
TEST_F(CodeEditorRenderingTest, ALostRoutineRecoloursShownLinesAtOnceAndTheRestSoonAfter) {
    QString text = Program;
    // Each added line is "y = Twice(n)", where Twice starts at offset 4. The 4000 lines put the
    // end of the document far outside the view.
    for (int i = 0; i < 4000; ++i) text += QStringLiteral("y = Twice(%1)\n").arg(i);
    const auto earlier = document->Analysis.SemanticModel;
    editor->SetText(text);
    editor->verticalScrollBar()->setValue(0);
    // The document's own analysis of the new text first, so that it does not come between.
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->Analysis.SemanticModel != earlier; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services.SyntaxColorizer->HasWaitingLines(); }, 20000));
    const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(text, QString(), QString(), nullptr);
    ASSERT_FALSE(analysis.Routines().empty());
    const auto lastCallColoured = [&] {
        // The text ends with a line break, which leaves an empty last block. LineCount() - 2 is
        // therefore the last call.
        const QTextBlock call = editor->document()->findBlockByNumber(editor->LineCount() - 2);
        for (const QTextLayout::FormatRange& range : call.layout()->formats())
            if (range.start == 4 &&
                range.format.foreground().color() == ZavikBasicSyntaxColorizer::GetBrush(SyntaxKind::UserRoutine))
                return true;
        return false;
    };
    for (const bool known : {false, true, false}) {
        services.UpdateAnalysis(known ? analysis : EditorAnalysis::Empty(), QStringLiteral("<editor>"));
        EXPECT_EQ(CallIsColouredAsRoutine(editor), known);
        EXPECT_TRUE(services.SyntaxColorizer->HasWaitingLines());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !services.SyntaxColorizer->HasWaitingLines(); }, 20000));
        EXPECT_EQ(lastCallColoured(), known);
    }
}

// In a long document the lines far from the view wait for their colours: they get them
// before they are shown (a scroll there) and, a batch at a time, when the window is idle. An
// analysis recolours the lines near the view at once.
TEST_F(CodeEditorRenderingTest, LinesFarFromTheViewAreColouredWhenShownOrWhenIdle) {
    QString text = Program;
    for (int i = 0; i < 2000; ++i) text += QStringLiteral("x = Twice(%1)\n").arg(i);
    // A second tab, so the fixture's editor and its 9-line Program stay unchanged.
    const auto longDocument = window->CreateDocumentTab(QStringLiteral("long.zb"), QString(), text);
    CodeEditor* view = longDocument->Editor;
    ZavikBasicSyntaxColorizer* colorizer = longDocument->Services.SyntaxColorizer;
    const auto routineAt = [view](int line) {
        for (const QTextLayout::FormatRange& range : view->document()->findBlockByNumber(line).layout()->formats())
            if (range.start == 4 &&
                range.format.foreground().color() == ZavikBasicSyntaxColorizer::GetBrush(SyntaxKind::UserRoutine))
                return true;
        return false;
    };
    const auto coloured = [view](int line) {
        return !view->document()->findBlockByNumber(line).layout()->formats().isEmpty();
    };
    colorizer->rehighlight();
    EXPECT_TRUE(coloured(12));
    EXPECT_FALSE(coloured(1900));
    EXPECT_TRUE(colorizer->HasWaitingLines());

    longDocument->Services.UpdateAnalysis(EditorAnalysisBuilder::Analyze(text, QString(), QString(), nullptr),
                                          QStringLiteral("<editor>"));
    EXPECT_TRUE(routineAt(12));
    EXPECT_FALSE(routineAt(1900));

    // Scrolling there must colour every line in view before it is shown, up to the last line the
    // view can hold.
    view->verticalScrollBar()->setValue(1895);  // shown from line 1896 (0-based 1895) on
    EXPECT_TRUE(routineAt(1900));
    EXPECT_TRUE(routineAt(1895 + view->ShownLineCapacity() - 1));

    // Once the queue is empty, idle time has coloured the lines far from both the top and the new
    // view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !colorizer->HasWaitingLines(); }, 20000));
    EXPECT_TRUE(routineAt(1000));
    EXPECT_TRUE(routineAt(view->document()->blockCount() - 2));
}

TEST_F(CodeEditorRenderingTest, AnAnalysisRecoloursWithoutAskingForAnother) {
    // Counts editor edit reports, so a recolour that raised one would show up here.
    int edits = 0;
    editor->AddTextEditedHandler([&](const EditorTextChange&) { ++edits; });
    QSignalSpy textChanged(editor, &QPlainTextEdit::textChanged);
    const QString before = editor->Text();
    const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(Program, QString(), QString(), nullptr);
    ASSERT_FALSE(analysis.Routines().empty());
    services.UpdateAnalysis(analysis, QStringLiteral("<editor>"));
    // Lets any queued work from the analysis run before the checks.
    QTest::qWait(50);
    EXPECT_FALSE(services.SyntaxColorizer->Names().RoutineKinds.empty());
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(editor->Text(), before);
    // The editor may count as modified only if the document is already dirty.
    EXPECT_FALSE(editor->IsModified() && !document->IsDirty);
    // The routine's name in a call is coloured as a user routine now.
    const QTextBlock call = editor->document()->findBlockByNumber(8);
    bool coloured = false;
    for (const QTextLayout::FormatRange& range : call.layout()->formats())
        coloured |= range.start == 6 &&
                    range.format.foreground().color() == ZavikBasicSyntaxColorizer::GetBrush(SyntaxKind::UserRoutine);
    EXPECT_TRUE(coloured);
    EXPECT_EQ(services.RoutineSeparatorRenderer->SeparatorLines(), std::set<qint32>{2});

    // A real edit is reported once.
    editor->textCursor().insertText(QStringLiteral(" "));
    EXPECT_EQ(edits, 1);
}

// Points where each painter shows: the separator band, the active guide, a tint, a
// squiggle, the bar's background and a line number.
struct PainterSamples {
    // GuideRowBackground is the loop row's right edge, so the guide pixel can be told apart from
    // its own row's background.
    QRgb Separator, Guide, Tint, Squiggle, Bar, Background, GuideRowBackground;
};

class CodeEditorThemeTest : public CodeEditorRenderingTest {
protected:
    PainterSamples Sample() {
        // Lets pending repaints from a theme or preference change run before the grab.
        QCoreApplication::processEvents();
        const QImage view = Grab();
        const VisualRow separatorRow = Row(2);
        const int separatorY = int(std::floor(separatorRow.Top));
        const int textLeft = int(editor->document()->documentMargin());
        const VisualRow loop = Row(4);
        // Four spaces in from the text's left edge, the indentation of the For line that opens the
        // loop, which is where the guide sits.
        const int guideX = textLeft + int(std::round(4 * editor->SpaceWidth()));
        const QRect squiggle = TextRect(9, 7, 5);
        const int bottom = squiggle.bottom();
        QRgb squiggleColor = 0;
        int darkest = 256 * 3;
        // Scans the bottom five pixel rows of the span and keeps the darkest pixel whose red
        // exceeds its blue by more than 40. If none qualifies, the colour stays 0.
        for (int x = squiggle.left(); x < squiggle.right(); ++x)
            for (int y = bottom - 4; y <= bottom; ++y) {
                const QRgb p = view.pixel(x, y);
                const int sum = qRed(p) + qGreen(p) + qBlue(p);
                if (qRed(p) > qBlue(p) + 40 && sum < darkest) darkest = sum, squiggleColor = p;
            }
        return {view.pixel(view.width() - 20, separatorY),
                view.pixel(guideX, int(loop.Top + loop.Height / 2)),
                view.pixel(view.width() - 20, int(Row(1).Top + Row(1).Height / 2)),
                squiggleColor,
                services.IndicatorBar->grab().toImage().pixel(3, 3),
                view.pixel(view.width() - 20, int(Row(8).Top + Row(8).Height / 2)),
                view.pixel(view.width() - 20, int(loop.Top + loop.Height / 2))};
    }
    void Decorate() {
        services.UpdateAnalysis(EditorAnalysisBuilder::Analyze(Program, QString(), QString(), nullptr),
                                QStringLiteral("<editor>"));
        services.DiagnosticRenderer->UpdateDiagnostics({{QStringLiteral("Bad."), 9, 7, 5, {}}});
        services.UpdateDebugState({1}, std::nullopt);
        editor->SetCaretLocation(4, 1);
    }
};

TEST_F(CodeEditorThemeTest, SwitchingTheFlavourRecoloursEveryPainter) {
    Decorate();
    const PainterSamples light = Sample();
    TestApp().ApplyThemeFlavor(CatppuccinThemeFlavor::Mocha, true);
    // Guides refresh asynchronously after a theme change, so sampling waits for the refresh to
    // finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services.ScopeGuideRenderer->IsRefreshPending(); }, 10000));
    const PainterSamples dark = Sample();
    EXPECT_FALSE(SameColor(light.Background, dark.Background));
    EXPECT_FALSE(SameColor(light.Separator, dark.Separator));
    EXPECT_FALSE(SameColor(light.Guide, dark.Guide));
    EXPECT_FALSE(SameColor(light.Tint, dark.Tint));
    EXPECT_FALSE(SameColor(light.Squiggle, dark.Squiggle));
    EXPECT_FALSE(SameColor(light.Bar, dark.Bar));
    // Each painter still shows against the new background.
    EXPECT_FALSE(SameColor(dark.Separator, dark.Background));
    EXPECT_FALSE(SameColor(dark.Guide, dark.Background));
    EXPECT_FALSE(SameColor(dark.Tint, dark.Background));
    EXPECT_EQ(editor->LineNumberColor(), TestApp().Brushes().Color(QStringLiteral("LineNumberForegroundBrush")));
    EXPECT_EQ(ZavikBasicSyntaxColorizer::GetBrush(SyntaxKind::Keyword),
              TestApp().Brushes().Color(QStringLiteral("KeywordForegroundBrush")));
}

TEST_F(CodeEditorThemeTest, PreferencesTurnGuidesAndSeparatorsOffAndOn) {
    Decorate();
    const PainterSamples on = Sample();
    ASSERT_FALSE(SameColor(on.Separator, on.Background));
    ASSERT_FALSE(SameColor(on.Guide, on.GuideRowBackground));

    // Both preferences are changed together, and the window must push them to its open documents.
    UserPreferences preferences = TestApp().Preferences();
    preferences.ShowScopeGuides = false;
    preferences.ShowRoutineSeparators = false;
    TestApp().UpdatePreferences(preferences);
    window->ApplyEditorPreferencesToOpenDocuments();
    const PainterSamples off = Sample();
    EXPECT_TRUE(SameColor(off.Separator, off.Background));
    EXPECT_TRUE(SameColor(off.Guide, off.GuideRowBackground));
    EXPECT_TRUE(services.ScopeGuideRenderer->Guides().empty());
    // Typing while off does no guide work.
    editor->textCursor().insertText(QStringLiteral(" "));
    EXPECT_FALSE(services.ScopeGuideRenderer->IsRefreshPending());

    preferences.ShowScopeGuides = true;
    preferences.ShowRoutineSeparators = true;
    TestApp().UpdatePreferences(preferences);
    window->ApplyEditorPreferencesToOpenDocuments();
    // Guides come back asynchronously, so the test waits for them before sampling again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services.ScopeGuideRenderer->Guides().empty(); }, 10000));
    EXPECT_FALSE(SameColor(Sample().Separator, on.Background));
}

TEST_F(CodeEditorRenderingTest, LineNumberMarginGrowsWithTheDigitsOfTheLineCount) {
    // Only the line count varies. Counts up to two digits share the minimum width of 28, and 999
    // and 9999 give 37 and 45.
    EXPECT_EQ(CodeEditor::DesiredLineNumberMarginWidth(14, 1, 8), 28);
    EXPECT_EQ(CodeEditor::DesiredLineNumberMarginWidth(14, 99, 8), 28);
    EXPECT_EQ(CodeEditor::DesiredLineNumberMarginWidth(14, 999, 8), 37);
    EXPECT_EQ(CodeEditor::DesiredLineNumberMarginWidth(14, 9999, 8), 45);
    editor->SetShowLineNumbers(true);  // whatever an earlier test left in the preferences
    const int narrow = editor->LineNumberMarginWidth();
    // 120 lines need three digits. The margin is compared with the width taken for the fixture's
    // shorter text.
    editor->SetText(QString(QStringLiteral("x\n")).repeated(120));
    EXPECT_GT(editor->LineNumberMarginWidth(), narrow);
    // The widest number fits: its glyphs are not clipped.
    EXPECT_GE(editor->LineNumberMarginWidth(), editor->fontMetrics().horizontalAdvance(QStringLiteral("120")) + 8);
}

}  // namespace
