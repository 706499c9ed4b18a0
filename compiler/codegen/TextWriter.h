#pragma once
// A sink for text: progress lines of a build, or the C program that the emitter writes.

#include <QString>

namespace ZavikBasic::Compiler {

class TextWriter {
public:
    virtual ~TextWriter() = default;
    virtual void Write(const QString& text) = 0;
    virtual void WriteLine(const QString& text = QString()) {
        Write(text);
        Write(QStringLiteral("\n"));
    }
};

// Collects everything written in memory.
class StringWriter final : public TextWriter {
public:
    void Write(const QString& text) override { m_text += text; }
    const QString& ToString() const noexcept { return m_text; }

private:
    QString m_text;
};

}  // namespace ZavikBasic::Compiler
