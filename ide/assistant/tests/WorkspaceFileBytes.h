#pragma once
// Raw file contents for tests over a temporary workspace: byte-for-byte checks of what the
// agent's file tools wrote or restored.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace ZavikBasic::Ide::Assistant::Testing {

// Creates the missing folders on the way.
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Empty when the file cannot be read (a missing file reads as nothing).
inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace ZavikBasic::Ide::Assistant::Testing
