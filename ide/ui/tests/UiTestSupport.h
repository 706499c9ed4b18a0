#pragma once
// Shared helpers of the window tests: one offscreen application per test process with
// the IDE's styles, and a fixture whose preferences live in a fresh folder.

#include "ide/shell/App.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ZavikBasic::Ide::Testing {

// The application object (offscreen, styles loaded), made on first use.
App& TestApp();

// Each test gets its own data folder and an in-memory credential store; the theme is
// Classic, as at a first start.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QTemporaryDir m_data;
};

// The colour at the centre of the widget as painted on screen.
QColor PaintedColorAt(QWidget* widget, QPoint point);

}  // namespace ZavikBasic::Ide::Testing
