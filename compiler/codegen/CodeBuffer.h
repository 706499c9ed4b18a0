#pragma once
// The C text that the emitter writes: one growing buffer that every piece of a line is
// appended to, so that the pieces of lines and expressions never become strings of their own.

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace ZavikBasic::Compiler {

class CodeBuffer {
public:
    CodeBuffer() { Reserve(4096); }
    CodeBuffer(const CodeBuffer&) = delete;
    CodeBuffer& operator=(const CodeBuffer&) = delete;

    // A literal: its length is known here, so the copy is a few moves.
    template <std::size_t N>
    CodeBuffer& operator<<(const char16_t (&literal)[N]) {
        Append(literal, qsizetype(N - 1));
        return *this;
    }
    CodeBuffer& operator<<(QStringView text) {
        Append(text.utf16(), text.size());
        return *this;
    }
    CodeBuffer& operator<<(const QString& text) {
        Append(reinterpret_cast<const char16_t*>(text.constData()), text.size());
        return *this;
    }
    CodeBuffer& operator<<(char16_t c) {
        Append(&c, 1);
        return *this;
    }
    // Decimal digits, as QString::number writes them.
    CodeBuffer& operator<<(long long value) {
        char16_t digits[24];
        char16_t* end = digits + 24;
        char16_t* p = end;
        // Negated as unsigned: the smallest value has no positive counterpart.
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
        do {
            *--p = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) *--p = u'-';
        Append(p, end - p);
        return *this;
    }
    CodeBuffer& operator<<(int value) { return *this << static_cast<long long>(value); }
    CodeBuffer& operator<<(long value) { return *this << static_cast<long long>(value); }
    CodeBuffer& operator<<(unsigned long value) { return *this << static_cast<long long>(value); }

    qsizetype Size() const noexcept { return m_size; }
    // The text appended since mark.
    QStringView Since(qsizetype mark) const noexcept { return QStringView(m_data.get() + mark, m_size - mark); }
    // The text appended since mark, taken out of the buffer.
    QString TakeSince(qsizetype mark) {
        QString text = Since(mark).toString();
        m_size = mark;
        return text;
    }
    void Truncate(qsizetype mark) noexcept { m_size = mark; }
    void Insert(qsizetype at, QStringView text) {
        const qsizetype n = text.size();
        Reserve(m_size + n);
        std::memmove(m_data.get() + at + n, m_data.get() + at, std::size_t(m_size - at) * sizeof(char16_t));
        std::memcpy(m_data.get() + at, text.utf16(), std::size_t(n) * sizeof(char16_t));
        m_size += n;
    }
    void Reserve(qsizetype size) {
        if (size <= m_capacity) return;
        const qsizetype capacity = std::max(size, std::max<qsizetype>(m_capacity * 2, 4096));
        auto data = std::make_unique_for_overwrite<char16_t[]>(std::size_t(capacity));
        if (m_size > 0) std::memcpy(data.get(), m_data.get(), std::size_t(m_size) * sizeof(char16_t));
        m_data = std::move(data);
        m_capacity = capacity;
    }

    // A copy of the whole text.
    QString ToString() const { return Since(0).toString(); }
    // Empties the buffer and keeps its storage.
    void Clear() noexcept { m_size = 0; }

private:
    void Append(const char16_t* text, qsizetype n) {
        if (m_size + n > m_capacity) Reserve(m_size + n);
        std::memcpy(m_data.get() + m_size, text, std::size_t(n) * sizeof(char16_t));
        m_size += n;
    }

    std::unique_ptr<char16_t[]> m_data;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

}  // namespace ZavikBasic::Compiler
