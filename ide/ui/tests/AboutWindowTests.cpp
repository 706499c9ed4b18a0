/*
 * Checks the About dialog offscreen: its title, a version line built from the app's version text,
 * a logo label that stays hidden and empty when no logo file exists, a fixed width, and that OK
 * closes it as accepted. A second test makes a real PNG and a file of plain text in a temporary
 * folder: the PNG shows at its own pixel size, and the text file makes LoadLogoFrom throw
 * std::runtime_error.
 */
#include "ide/shell/AppVersion.h"
#include "ide/ui/AboutWindow.h"
#include "UiTestSupport.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

class AboutWindowTest : public UiTest {};

TEST_F(AboutWindowTest, ShowsTheVersionAndOpensWithoutALogoFile) {
    // ASSERT rather than EXPECT, because the checks on a hidden, empty logo below only hold when
    // no logo file is installed; if one is, the test stops here.
    ASSERT_FALSE(QFile::exists(AboutWindow::LogoPath()));
    AboutWindow about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About ZavikBasic IDE"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("VersionTextBlock"))->text(),
              QStringLiteral("Version ") + GetAppVersionText());
    auto* logo = about.findChild<QLabel*>(QStringLiteral("LogoImage"));
    EXPECT_TRUE(logo->isHidden());
    EXPECT_TRUE(logo->pixmap().isNull());
    EXPECT_EQ(about.width(), 420);

    about.show();
    about.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(AboutWindowTest, ALogoIsShownAndAnUnreadableOneFails) {
    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("good.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(good));
    const QString bad = folder.filePath(QStringLiteral("bad.png"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    AboutWindow about;
    about.LoadLogoFrom(good);
    auto* logo = about.findChild<QLabel*>(QStringLiteral("LogoImage"));
    EXPECT_FALSE(logo->isHidden());
    EXPECT_EQ(logo->pixmap().size(), QSize(40, 20));

    EXPECT_THROW(about.LoadLogoFrom(bad), std::runtime_error);
}

}  // namespace
