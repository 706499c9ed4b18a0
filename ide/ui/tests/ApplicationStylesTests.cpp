// What the generated styles do to real controls: fonts with their fallbacks, and the
// segment colours that hold in every state.
#include "ide/shell/ApplicationStyles.h"
#include "ide/ui/MainWindow.h"
#include "UiTestSupport.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

class ApplicationStylesTest : public UiTest {};

TEST_F(ApplicationStylesTest, FontFamiliesFallBackByStyleHint) {
    const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // When no listed family is installed, the Monospace hint makes the result fall back to the
    // system's fixed-pitch font.
    EXPECT_EQ(ResolveFontFamily({QStringLiteral("No Such Font"), QStringLiteral("Nor This")}, QFont::Monospace), mono);
    const QString installed = QFontDatabase::families().first();
    // A listed family matches an installed one regardless of case, and comes back spelled as the
    // list wrote it (here upper-cased), not as the font database spells it.
    EXPECT_EQ(ResolveFontFamily({QStringLiteral("No Such Font"), installed.toUpper()}, QFont::SansSerif),
              installed.toUpper());

    MainWindow window;
    window.show();
    auto* output = window.findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"));
    // QFontInfo compares the families that were actually resolved, so the check still holds when
    // the configured output family is missing and both fonts fall back to the same one.
    EXPECT_EQ(QFontInfo(output->font()).family(), QFontInfo(QFont(TestApp().Fonts().Output)).family());
    EXPECT_EQ(output->font().pixelSize(), OutputFontPixelSize);
    EXPECT_TRUE(QFontInfo(output->font()).fixedPitch());
    EXPECT_EQ(window.findChild<QListWidget*>(QStringLiteral("FuncsListBox"))->font().pixelSize(),
              NavigationListFontPixelSize);
}

TEST_F(ApplicationStylesTest, TheStopSegmentKeepsItsRedWhenDisabled) {
    MainWindow window;
    window.show();
    auto* debug = window.findChild<QAbstractButton*>(QStringLiteral("DebugProgramButton"));
    auto* stop = window.findChild<QAbstractButton*>(QStringLiteral("StopProgramButton"));
    debug->hide();
    stop->show();
    // The stop segment is disabled in a fresh window; the pixel three rows down its middle must
    // still be the fixed red.
    ASSERT_FALSE(stop->isEnabled());
    EXPECT_EQ(PaintedColorAt(stop, QPoint(stop->width() / 2, 3)).rgb(), QColor(0x8F, 0x00, 0x1D).rgb());

    // A disabled segment's icon is drawn dimmer than an enabled one's.
    auto* run = window.findChild<QAbstractButton*>(QStringLiteral("RunProgramButton"));
    const QColor enabledInk = run->palette().color(QPalette::Active, QPalette::ButtonText);
    const QColor disabledInk = run->palette().color(QPalette::Disabled, QPalette::ButtonText);
    EXPECT_EQ(enabledInk.rgb(), TestApp().Brushes().Color(QStringLiteral("RunAccentBrush")).rgb());
    // Disabled ink keeps the enabled RGB and differs only in alpha, and that lower alpha is what
    // dims the icon.
    EXPECT_EQ(disabledInk.rgb(), enabledInk.rgb());
    EXPECT_LT(disabledInk.alpha(), 255);
}

}  // namespace
