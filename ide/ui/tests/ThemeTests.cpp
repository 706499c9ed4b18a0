// Applying a flavour: the brushes, the saved preference, the event, and the window's
// colours as painted.
#include "ide/shell/App.h"
#include "ide/shell/ShellPaths.h"
#include "ide/shell/UserPreferencesStore.h"
#include "ide/shell/ConfiguredSettings.h"
#include "ide/ui/MainWindow.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <set>
#include <sys/stat.h>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// Adds the preferences file path to the per-test data folder fixture.
class ThemeTest : public UiTest {
protected:
    // The existence checks below look for the saved flavour at this path.
    QString PreferencesFile() const { return ShellPaths::ZavikBasicDataFolder() + QStringLiteral("/preferences.json"); }
};

// Every flavour, so a test can walk them all.
constexpr CatppuccinThemeFlavor AllFlavors[] = {CatppuccinThemeFlavor::Classic, CatppuccinThemeFlavor::Latte,
                                                CatppuccinThemeFlavor::Frappe, CatppuccinThemeFlavor::Macchiato,
                                                CatppuccinThemeFlavor::Mocha};

TEST_F(ThemeTest, EveryFlavourRecoloursAllBrushesAndTheVariant) {
    App& app = TestApp();
    for (const CatppuccinThemeFlavor flavor : AllFlavors) {
        // Applied without saving, so the loop touches no file.
        app.ApplyThemeFlavor(flavor, false);
        EXPECT_EQ(app.CurrentThemeFlavor(), flavor);
        const std::vector<ThemeBrushColor> expected = ThemeBrushColors(flavor);
        // Each flavour sets exactly the brushes of its colour table, no more and no fewer, each to
        // its table colour.
        ASSERT_EQ(app.Brushes().Entries().size(), expected.size());
        for (const ThemeBrushColor& brush : expected) {
            EXPECT_EQ(app.Brushes().Find(brush.Key), brush.Color) << brush.Key.toStdString();
        }
        // Only Latte gives a light window colour, lightness above 128 out of 255.
        const bool light = app.palette().color(QPalette::Window).lightness() > 128;
        EXPECT_EQ(light, flavor == CatppuccinThemeFlavor::Latte) << ThemeFlavorName(flavor).toStdString();
    }
    // Setting an unknown key adds no brush, and GetThemeBrush then returns the caller's fallback.
    app.SetBrushColor(QStringLiteral("NoSuchBrush"), Qt::red);
    EXPECT_FALSE(app.Brushes().Find(QStringLiteral("NoSuchBrush")));
    EXPECT_EQ(GetThemeBrush(QStringLiteral("NoSuchBrush"), Qt::green), QColor(Qt::green));
    // Mocha was applied last in the loop, so a known brush has Mocha's red.
    EXPECT_EQ(GetThemeBrush(QStringLiteral("ErrorBrush"), Qt::green), GetPalette(CatppuccinThemeFlavor::Mocha).Red);
}

TEST_F(ThemeTest, OnlyAChangedFlavourIsSavedAndTheEventComesAfterTheColours) {
    App& app = TestApp();
    // SetUp applied Classic while XDG_DATA_HOME pointed at a throwaway folder, so the record says
    // Classic and this test's data folder has no file yet.
    ASSERT_EQ(app.Preferences().ThemeFlavor, CatppuccinThemeFlavor::Classic);
    // Saving a flavour equal to the stored one writes nothing.
    app.ApplyThemeFlavor(CatppuccinThemeFlavor::Classic, true);
    EXPECT_FALSE(QFile::exists(PreferencesFile())) << "the stored flavour is already Classic";

    UserPreferences before = app.Preferences();
    QColor seen;
    QObject receiver;
    // The handler reads a brush while the signal is delivered, so seeing Macchiato's base proves
    // the brushes were set before the signal.
    QObject::connect(&app, &App::ThemeFlavorChanged, &receiver,
                     [&] { seen = *app.Brushes().Find(QStringLiteral("EditorBackgroundBrush")); });
    app.ApplyThemeFlavor(CatppuccinThemeFlavor::Macchiato, true);
    EXPECT_EQ(seen, GetPalette(CatppuccinThemeFlavor::Macchiato).Base);
    before.ThemeFlavor = CatppuccinThemeFlavor::Macchiato;
    // Only the flavour differs in the saved record.
    EXPECT_EQ(UserPreferencesStore::Load(), before);  // every other setting unchanged

    QSignalSpy raised(&app, &App::ThemeFlavorChanged);
    // Without saving, a change raises no ThemeFlavorChanged.
    app.ApplyThemeFlavor(CatppuccinThemeFlavor::Mocha, false);
    EXPECT_EQ(raised.count(), 0);
}

TEST_F(ThemeTest, AFailedSaveKeepsTheColoursAndRaisesNothing) {
    App& app = TestApp();
    QFile blocker(m_data.filePath(QStringLiteral("ZavikBasic")));  // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy raised(&app, &App::ThemeFlavorChanged);
    // The data folder path is taken by a plain file, so the save throws after the colours and the
    // record have already taken Latte; the signal is not raised.
    EXPECT_ANY_THROW(app.ApplyThemeFlavor(CatppuccinThemeFlavor::Latte, true));
    EXPECT_EQ(app.CurrentThemeFlavor(), CatppuccinThemeFlavor::Latte);
    EXPECT_EQ(app.Preferences().ThemeFlavor, CatppuccinThemeFlavor::Latte);
    EXPECT_EQ(raised.count(), 0);
}

TEST_F(ThemeTest, StartUpAppliesTheSavedFlavourSilentlyBeforeTheWindowIsMade) {
    App& app = TestApp();
    QSignalSpy raised(&app, &App::ThemeFlavorChanged);
    std::optional<CatppuccinThemeFlavor> atWindow;
    QByteArray fileAtWindow;
    // The hook runs where start-up would make the main window and records the flavour and the file
    // contents at that moment.
    app.SetMainWindowStartUp([&] {
        atWindow = app.CurrentThemeFlavor();
        QFile file(PreferencesFile());
        if (file.open(QIODevice::ReadOnly)) fileAtWindow = file.readAll();
    });

    // First start: no file; Classic is applied and written before the window exists.
    app.OnFrameworkInitializationCompleted();
    // With no file yet, Classic is applied and already written when the window is made.
    EXPECT_EQ(atWindow, CatppuccinThemeFlavor::Classic);
    EXPECT_TRUE(fileAtWindow.contains("\"ThemeFlavor\": \"Classic\"")) << fileAtWindow.constData();

    UserPreferences saved = app.Preferences();
    saved.ThemeFlavor = CatppuccinThemeFlavor::Frappe;
    UserPreferencesStore::Save(saved);
    // A second start reads the saved Frappe and applies it before the window, again raising no
    // signal.
    app.OnFrameworkInitializationCompleted();
    EXPECT_EQ(atWindow, CatppuccinThemeFlavor::Frappe);
    EXPECT_EQ(*app.Brushes().Find(QStringLiteral("WindowBackgroundBrush")),
              GetPalette(CatppuccinThemeFlavor::Frappe).Base);
    EXPECT_EQ(raised.count(), 0);
    // The hook captures this test's locals by reference, so it is removed before they go out of
    // scope.
    app.SetMainWindowStartUp(nullptr);
}

// A preferences file that start-up refused to read (here a pipe) is left alone: the window
// reports it, and the start-up theme save that it refuses is no crash.
TEST_F(ThemeTest, StartUpWithARefusedPreferencesFileWritesNoCrashRecord) {
    App& app = TestApp();
    ASSERT_TRUE(QDir().mkpath(ShellPaths::ZavikBasicDataFolder()));
    // A pipe at the preferences path is a file start-up refuses to read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(PreferencesFile()).constData(), 0600), 0);
    app.OnFrameworkInitializationCompleted();
    // The refusal is kept as the load problem, the flavour stays Classic, no crash log is written
    // and the pipe is left in place.
    EXPECT_FALSE(UserPreferencesStore::LoadProblem().isEmpty());
    EXPECT_EQ(app.CurrentThemeFlavor(), CatppuccinThemeFlavor::Classic);
    EXPECT_FALSE(QFileInfo::exists(ShellPaths::CrashLogFilePath()));
    EXPECT_FALSE(QFileInfo(PreferencesFile()).isFile());  // still the pipe
}

TEST_F(ThemeTest, AThemeItemWhoseSaveFailsIsReportedAndTheWindowGoesOn) {
    MainWindow window;
    QFile blocker(m_data.filePath(QStringLiteral("ZavikBasic")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QAction* latte = nullptr;
    // Finds the Latte menu item by its text, mnemonic ampersand included.
    for (QAction* item : window.findChildren<QAction*>()) {
        if (item->text() == QStringLiteral("&Latte")) latte = item;
    }
    ASSERT_NE(latte, nullptr);
    // The failed save is reported in the status bar and the output, yet the flavour is applied.
    latte->trigger();
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("StatusTextBlock"))->text(),
              QStringLiteral("Operation failed."));
    EXPECT_TRUE(window.findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"))
                    ->toPlainText()
                    .contains(QStringLiteral("\nOperation failed: ")));
    EXPECT_EQ(TestApp().CurrentThemeFlavor(), CatppuccinThemeFlavor::Latte);
}

TEST_F(ThemeTest, TheThemeMenuRecoloursTheWindowAndSaysSo) {
    MainWindow window;
    window.show();
    auto* output = window.findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"));
    QWidget* toolbar = window.findChild<QWidget*>(QStringLiteral("ToolbarBand"));
    auto* status = window.findChild<QLabel*>(QStringLiteral("StatusTextBlock"));
    const std::pair<void (MainWindow::*)(), CatppuccinThemeFlavor> commands[] = {
        {&MainWindow::LatteTheme_Click, CatppuccinThemeFlavor::Latte},
        {&MainWindow::FrappeTheme_Click, CatppuccinThemeFlavor::Frappe},
        {&MainWindow::MacchiatoTheme_Click, CatppuccinThemeFlavor::Macchiato},
        {&MainWindow::MochaTheme_Click, CatppuccinThemeFlavor::Mocha},
        {&MainWindow::ClassicTheme_Click, CatppuccinThemeFlavor::Classic},
    };
    // Collects each flavour's output background; five distinct values show that every flavour
    // paints its own.
    std::set<QRgb> outputColours;
    for (const auto& [command, flavor] : commands) {
        const std::string name = ThemeFlavorName(flavor).toStdString();
        (window.*command)();
        // Lets queued repaints run before the widgets are grabbed.
        QCoreApplication::processEvents();
        EXPECT_EQ(status->text(), QStringLiteral("Theme changed to ") + ThemeFlavorName(flavor) + QStringLiteral("."));
        const QColor outputBackground = *TestApp().Brushes().Find(QStringLiteral("OutputBackgroundBrush"));
        const QColor buttonFace = *TestApp().Brushes().Find(QStringLiteral("ButtonFaceBrush"));
        QWidget* viewport = output->viewport();
        // Samples four pixels in from the lower right corner of the output viewport and at the
        // middle of the toolbar's right edge, places that show background rather than text.
        EXPECT_EQ(PaintedColorAt(viewport, QPoint(viewport->width() - 4, viewport->height() - 4)).rgb(),
                  outputBackground.rgb())
            << name;
        EXPECT_EQ(PaintedColorAt(toolbar, QPoint(toolbar->width() - 4, toolbar->height() / 2)).rgb(), buttonFace.rgb())
            << name;
        outputColours.insert(outputBackground.rgb());
    }
    EXPECT_EQ(outputColours.size(), 5u);
}

}  // namespace
