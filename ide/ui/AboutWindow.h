#pragma once
// The About dialog: logo, product name, version and a one-line description.

#include <QDialog>
#include <QString>

namespace ZavikBasic::Ide {

class AboutWindow : public QDialog {
public:
    // Fails when a logo file exists but cannot be read or decoded.
    explicit AboutWindow(QWidget* owner = nullptr);

    static QString GetAppVersionText();

    // Help/images/ZBLogo.png in the folder of the IDE's executable.
    static QString LogoPath();
    void LoadLogo();
    // A missing file leaves the image empty; an unreadable one raises.
    void LoadLogoFrom(const QString& path);
};

}  // namespace ZavikBasic::Ide
