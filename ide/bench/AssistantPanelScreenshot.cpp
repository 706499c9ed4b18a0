// Development driver (not a test): shows the main window with the assistant panel, sends
// one prompt to a scripted local endpoint whose reply holds a list and a code block, and
// saves the window as a PNG. Usage: assistant_panel_screenshot latte|mocha OUT.png
#include "ide/assistant/tests/FakeHttpServer.h"
#include "ide/shell/App.h"
#include "ide/shell/CatppuccinThemeFlavor.h"
#include "ide/shell/CredentialStore.h"
#include "ide/shell/UserPreferencesStore.h"
#include "ide/ui/MainWindow.h"
#include "ide/ui/MainWindowAssistant.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

using namespace ZavikBasic::Ide;

namespace {

// Runs the event loop for the given wall-clock time with no exec loop of its own: each pass
// handles events for at most 10 ms, then sleeps 5 ms, so network replies, timers and repaints get
// their turn.
void Pump(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The theme and the output path are both required; with either missing the driver exits with
    // code 2 before any window exists.
    if (argc < 3) return 2;
    QTemporaryDir data;
    // Data and config locations both point at one fresh temporary folder, which is removed when
    // main returns.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(data.path()));
    // Installed before the App is constructed and initialized, so initialization already sees the
    // in-memory store.
    UserPreferencesStore::SetCredentialStore(std::make_shared<InMemoryCredentialStore>());
    App app(argc, argv);
    app.Initialize();
    // Only an exact "mocha" selects the dark flavor; any other first argument gives Latte.
    const bool dark = QByteArray(argv[1]) == "mocha";
    app.ApplyThemeFlavor(dark ? CatppuccinThemeFlavor::Mocha : CatppuccinThemeFlavor::Latte, false);

    // The queued reply is shaped as a chat-completions answer whose content holds Markdown: a
    // heading, bold text, a bullet list, a fenced code block, a quote and a numbered list.
    Assistant::Testing::FakeHttpServer server;
    server.EnqueueJson(
        R"({"choices":[{"message":{"role":"assistant","content":"## Moving the player\n\nThe loop does **three** things each frame:\n\n- reads the keys with `KeyDown`\n- moves the sprite\n- draws the scene\n\n```zavikbasic\nDim x As Integer\nWhile Not KeyDown(27)\n    x = x + 1\n    DebugPrint(\"x = \" + Str(x))\nWend\n```\n\n> Keep the frame short.\n\n1. Save the file\n2. Press Run"}}]})");
    // The endpoint, key and model are set in the environment before MainWindow is constructed, and
    // the endpoint points at the scripted server.
    qputenv("ASSISTANT_API_ENDPOINT", server.Url(QStringLiteral("/v1/chat/completions")).toUtf8());
    qputenv("ASSISTANT_API_KEY", "local");
    qputenv("ASSISTANT_API_MODEL", "local-model");

    MainWindow window;
    window.resize(1280, 800);
    window.move(0, 0);
    window.show();
    MainWindowAssistant* panel = window.AssistantPanel();
    // The session and the model are set first, because the session is then recreated and the
    // sign-in UI refreshed from them.
    panel->GitHubSession = Assistant::GitHubAuthSession{QStringLiteral("t"), QStringLiteral("octo")};
    panel->SelectedAssistantModel = QStringLiteral("local-model");
    panel->RecreateAssistantSession();
    panel->UpdateAssistantAuthUiState();
    if (auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("SidePanelTabs")))
        tabs->setCurrentIndex(tabs->count() - 1);
    // Besides the last side tab, any tab titled "AI" in any tab widget is selected.
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("AI")) tabs->setCurrentIndex(i);
    window.findChild<QPlainTextEdit*>(QStringLiteral("AssistantPromptTextBox"))
        ->setPlainText(QStringLiteral("How do I move the player?"));
    // Agent mode is switched off before the send button is clicked.
    panel->AssistantAgentMode = false;
    window.findChild<QPushButton*>(QStringLiteral("AssistantSendButton"))->click();
    Pump(3000);
    // grab() renders the window into a pixmap, and save() picks the image format from the
    // extension of the output path.
    window.grab().save(QString::fromLocal8Bit(argv[2]));
    return 0;
}
