// The IDE's entry point: the single-instance decision first, then the application.
#include "ide/shell/App.h"
#include "ide/shell/SingleInstanceLaunchCoordinator.h"
#include "ide/ui/MainWindowStartUp.h"

#include <QStringList>

using namespace ZavikBasic::Ide;

int main(int argc, char** argv) {
    QStringList args;
    // argv[0] is skipped, and each argument is decoded with the local 8-bit encoding.
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // When the launch is handed to a running instance, this process exits with 0 before any App is
    // made.
    if (SingleInstanceLaunchCoordinator::TryForwardLaunchToExistingInstanceOrInitialize(args)) return 0;

    App app(argc, argv);
    App::setApplicationName(QStringLiteral("ZavikBasic IDE"));
    app.Initialize();
    std::unique_ptr<MainWindow> window;
    // The window is made inside the start-up callback; the unique_ptr in main owns it, so it lives
    // until exec returns.
    app.SetMainWindowStartUp([&window] { window = StartMainWindow(); });
    app.OnFrameworkInitializationCompleted();
    return app.exec();
}
