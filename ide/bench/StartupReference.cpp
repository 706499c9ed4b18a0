// The yardsticks of the IDE's start-up benchmark: a minimal Qt window, and a plain Qt text
// editor that loads a file, each started as a process of its own and linked against Qt
// Widgets only.
//
//   ide_startup_reference window         prints the ms from ZB_BENCH_START_NS to the end of
//   ide_startup_reference editor FILE    the window's first paint, then exits
#include "StartupProbe.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    const bool editor = argc == 3 && std::strcmp(argv[1], "editor") == 0;
    if (!editor && !(argc == 2 && std::strcmp(argv[1], "window") == 0)) return 2;
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (editor) {
        auto text = std::make_unique<QPlainTextEdit>();
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly)) return 1;
        text->setPlainText(QString::fromUtf8(file.readAll()));
        window = std::move(text);
    } else {
        window = std::make_unique<QWidget>();
    }
    window->resize(1200, 800);
    ZavikBasic::Bench::StartupProbe probe([] { return true; });
    app.installEventFilter(&probe);
    window->show();
    return app.exec();
}
