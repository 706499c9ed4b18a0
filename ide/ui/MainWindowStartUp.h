#pragma once
// The desktop lifetime's last start-up step: the main window is made and shown, the
// instance listener hands later launches to it, and files named at launch are opened
// once the start-up has returned. A request to end the process (SIGTERM, SIGHUP, SIGINT)
// closes the window the ordinary way, asking about unsaved documents.

#include "MainWindow.h"

#include <memory>

namespace ZavikBasic::Ide {

std::unique_ptr<MainWindow> StartMainWindow();

// Closes the window, from the event loop, on each request to end the process.
void CloseOnTerminationSignals(MainWindow* window);

}  // namespace ZavikBasic::Ide
