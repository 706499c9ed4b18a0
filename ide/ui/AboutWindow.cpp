/*
 * Builds the fixed-width modal About dialog: logo, product name, version line, description and OK
 * button. The constructor lays out the widgets first, then fills in the version text and loads the
 * logo. Only after that does it fix the height from the size hint, so a loaded image is counted.
 * LoadLogoFrom lets a missing file leave the logo hidden but throws on an unreadable one, and that
 * exception escapes the constructor.
 */
#include "AboutWindow.h"

#include "ide/shell/AppVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace ZavikBasic::Ide {

AboutWindow::AboutWindow(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("About ZavikBasic IDE"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("LogoImage"));
    logo->setAlignment(Qt::AlignCenter);
    // Until then the label adds no height, so the dialog's height comes from the text and button
    // alone.
    logo->setVisible(false);  // takes no height until a logo is loaded
    layout->addWidget(logo, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* name = new QLabel(QStringLiteral("ZavikBasic IDE"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(20);
    nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);
    texts->addWidget(name, 0, Qt::AlignHCenter);
    // A placeholder, replaced below once the version text is asked for.
    auto* version = new QLabel(QStringLiteral("Version 0.0.0"));
    version->setObjectName(QStringLiteral("VersionTextBlock"));
    version->setAlignment(Qt::AlignCenter);
    texts->addWidget(version, 0, Qt::AlignHCenter);
    auto* description =
        new QLabel(QStringLiteral("Integrated editor, help viewer, and build tools for ZavikBasic projects."));
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    texts->addWidget(description);
    layout->addLayout(texts);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setMinimumWidth(88);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    // 420 pixels wide: with 16-pixel margins on both sides this leaves the 388-pixel width used to
    // bound the logo.
    setFixedWidth(420);
    // The label is found again by its object name, the same way that callers outside the
    // constructor can reach it.
    if (auto* versionText = findChild<QLabel*>(QStringLiteral("VersionTextBlock"))) {
        versionText->setText(QStringLiteral("Version ") + GetAppVersionText());
    }
    LoadLogo();
    // Runs after LoadLogo, so the height includes the logo if one was shown.
    setFixedHeight(sizeHint().height());
}

// The namespace-qualified name is needed: unqualified, this call would find the member itself and
// recurse.
QString AboutWindow::GetAppVersionText() { return Ide::GetAppVersionText(); }

QString AboutWindow::LogoPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Help/images/ZBLogo.png");
}

void AboutWindow::LoadLogo() { LoadLogoFrom(LogoPath()); }

void AboutWindow::LoadLogoFrom(const QString& path) {
    auto* logo = findChild<QLabel*>(QStringLiteral("LogoImage"));
    // A missing file, or no logo label, leaves the label hidden and raises nothing.
    if (!logo || !QFile::exists(path)) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("The logo " + path.toStdString() + " could not be opened.");
    }
    QImage image;
    if (!image.loadFromData(file.readAll())) {
        throw std::runtime_error("The logo " + path.toStdString() + " is not a readable image.");
    }
    // Uniform scaling into the dialog's width.
    const QSize bounds(388, 160);
    // Only larger images are shrunk, and never enlarged. Example: 776x200 scales by min(388/776,
    // 160/200) = 0.5 to 388x100.
    if (image.width() > bounds.width() || image.height() > bounds.height()) {
        image = image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    logo->setPixmap(QPixmap::fromImage(image));
    // The label is made visible only after an image has been set, so a failed load never shows an
    // empty space.
    logo->setVisible(true);
}

}  // namespace ZavikBasic::Ide
