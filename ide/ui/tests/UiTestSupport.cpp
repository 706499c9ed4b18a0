#include "UiTestSupport.h"
#include "QuickExit.h"

#include "ide/shell/CredentialStore.h"
#include "ide/ui/MainWindow.h"
#include "ide/shell/UserPreferencesStore.h"

#include <QFile>
#include <QImage>
#include <QWidget>

namespace ZavikBasic::Ide::Testing {

App& TestApp() {
    static int argc = 1;
    static char name[] = "ide_ui_tests";
    static char* argv[] = {name, nullptr};
    static App* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new App(argc, argv);  // lives until the process ends
        made->Initialize();
        // Windows open their welcome page from a small folder of test pages.
        MainWindow::SetHelpFolder(QStringLiteral(ZB_SOURCE_DIR "/ide/ui/tests/help-pages"));
        return made;
    }();
    return *app;
}

void UiTest::SetUp() {
    UserPreferencesStore::SetCredentialStore(std::make_shared<InMemoryCredentialStore>());
    // Back to Classic, writing the preferences this may need elsewhere.
    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.path()));
    TestApp().ApplyThemeFlavor(CatppuccinThemeFlavor::Classic, false);
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
}

void UiTest::TearDown() { UserPreferencesStore::SetCredentialStore(nullptr); }

QColor PaintedColorAt(QWidget* widget, QPoint point) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(point * image.devicePixelRatio());
}

}  // namespace ZavikBasic::Ide::Testing
