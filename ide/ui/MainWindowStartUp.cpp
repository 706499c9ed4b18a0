/*
 * StartMainWindow starts analysing a lone code file named at launch before the window is built,
 * then hands that analysis to the window. It reports any problem from loading preferences in the
 * output pane and shows the window. Later launches reach the window through the instance listener,
 * guarded by a QPointer. The launch paths are opened by a queued call once StartMainWindow has
 * returned.
 */
#include "MainWindowStartUp.h"

#include "LaunchAnalysis.h"
#include "ide/shell/DocumentNames.h"
#include "ide/shell/ProcessSignals.h"
#include "ide/shell/SingleInstanceLaunchCoordinator.h"
#include "ide/shell/UserPreferencesStore.h"

#include <QMetaObject>
#include <QPointer>

namespace ZavikBasic::Ide {

std::unique_ptr<MainWindow> StartMainWindow() {
    // One source file named at launch is read and analysed while the window is built.
    const QStringList named = SingleInstanceLaunchCoordinator::LaunchPaths();
    // Analysis starts only for exactly one named path that is a code document; two files, or a
    // non-code file, give null.
    std::shared_ptr<LaunchAnalysis> launch =
        named.size() == 1 && IsCodeDocumentPath(named.front()) ? LaunchAnalysis::Start(named.front()) : nullptr;
    auto window = std::make_unique<MainWindow>();
    window->UseLaunchAnalysis(std::move(launch));
    if (const QString problem = UserPreferencesStore::LoadProblem(); !problem.isEmpty()) window->AppendOutput(problem);
    window->show();
    CloseOnTerminationSignals(window.get());
    QPointer<MainWindow> target(window.get());
    // The QPointer drops requests that arrive after the window is destroyed.
    SingleInstanceLaunchCoordinator::StartListening(window.get(), [target](const QStringList& paths) {
        if (target) target->OpenFilesAsync(paths);
    });
    const QStringList launchPaths = SingleInstanceLaunchCoordinator::LaunchPaths();
    if (!launchPaths.isEmpty()) {
        // Queued, so the files are opened from the event loop after the caller holds the returned
        // window.
        QMetaObject::invokeMethod(
            window.get(),
            [target, launchPaths] {
                if (target) target->OpenFilesAsync(launchPaths);
            },
            Qt::QueuedConnection);
    }
    return window;
}

void CloseOnTerminationSignals(MainWindow* window) {
    QObject::connect(&TerminationSignals::Instance(), &TerminationSignals::TerminationRequested, window,
                     [window] { window->close(); });
}

}  // namespace ZavikBasic::Ide
