#include "MainWindow.h"

#include <QFileInfo>
#include <QPlainTextEdit>

namespace ZavikBasic::Ide {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("ZavikBasic IDE"));
    resize(1000, 700);
    m_placeholderText = new QPlainTextEdit(this);
    m_placeholderText->setObjectName(QStringLiteral("OutputTextBox"));
    m_placeholderText->setReadOnly(true);
    setCentralWidget(m_placeholderText);
}

void MainWindow::OpenFilesAsync(const QStringList& paths) {
    for (const QString& path : paths) {
        m_placeholderText->appendPlainText(QStringLiteral("Opened ") + QFileInfo(path).fileName() +
                                           QStringLiteral("."));
    }
}

}  // namespace ZavikBasic::Ide
