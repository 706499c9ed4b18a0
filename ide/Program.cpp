// The IDE's entry point: the single-instance decision first, then the application.
#include "ide/shell/App.h"
#include "ide/shell/SingleInstanceLaunchCoordinator.h"
#include "ide/ui/MainWindow.h"

#include <QMetaObject>
#include <QStringList>

using namespace ZavikBasic::Ide;

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (SingleInstanceLaunchCoordinator::TryForwardLaunchToExistingInstanceOrInitialize(args)) return 0;

    App app(argc, argv);
    App::setApplicationName(QStringLiteral("ZavikBasic IDE"));
    App::setStyle(QStringLiteral("Fusion"));
    app.OnFrameworkInitializationCompleted();

    MainWindow window;
    window.show();
    SingleInstanceLaunchCoordinator::StartListening(&window,
                                                    [&window](const QStringList& paths) { window.OpenFilesAsync(paths); });
    const QStringList launchPaths = SingleInstanceLaunchCoordinator::LaunchPaths();
    if (!launchPaths.isEmpty()) {
        // After start-up has returned and the window shows.
        QMetaObject::invokeMethod(
            &window, [&window, launchPaths] { window.OpenFilesAsync(launchPaths); }, Qt::QueuedConnection);
    }
    return app.exec();
}
