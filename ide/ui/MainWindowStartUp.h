#pragma once
// The desktop lifetime's last start-up step: the main window is made and shown, the
// instance listener hands later launches to it, and files named at launch are opened
// once the start-up has returned.

#include "MainWindow.h"

#include <memory>

namespace ZavikBasic::Ide {

std::unique_ptr<MainWindow> StartMainWindow();

}  // namespace ZavikBasic::Ide
