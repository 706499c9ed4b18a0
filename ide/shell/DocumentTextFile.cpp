/*
 * Turns a file's bytes into the editor's text and back. ReadDocumentFile rejects folders, reads
 * the bytes, decodes them through DocumentTextFromBytes and stamps the result.
 * DocumentTextFromBytes refuses binary content, splits off the line endings and counts the invalid
 * bytes when UTF-8 input decoded with replacement characters. Writing joins the lines with their
 * remembered endings, encodes them as UTF-8 and replaces the file atomically.
 */
#include "DocumentTextFile.h"

#include "AtomicFile.h"

#include "common/Errors.h"
#include "common/SourceText.h"

#include <QFileInfo>

namespace ZavikBasic::Ide {

namespace {

// Where a NUL byte tells a binary file from text.
constexpr qsizetype BinaryProbeSize = 8192;

DocumentFileText FromFileText(const QString& text) {
    DocumentFileText result;
    // Assigns through the base, so the split text and endings fill the inherited part while Stamp
    // and ReplacedBytes keep their defaults.
    static_cast<TextWithLineEndings&>(result) = SplitLineEndings(text);
    return result;
}

}  // namespace

qsizetype CountInvalidUtf8Bytes(QByteArrayView bytes) {
    qsizetype invalid = 0;
    // at() yields 0 past the end, and 0 fails every continuation range, so a sequence cut off at
    // the end of the buffer counts as invalid.
    const auto at = [&](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : quint8(0); };
    const auto continues = [&](qsizetype i, quint8 low = 0x80, quint8 high = 0xBF) {
        return at(i) >= low && at(i) <= high && i < bytes.size();
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const quint8 lead = at(i);
        qsizetype length = 0;
        // The lead and second-byte ranges exclude overlong forms (C0, C1, E0 below A0, F0 below
        // 90), UTF-16 surrogates (ED above 9F) and code points above U+10FFFF (F4 above 8F).
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF && continues(i + 1))
            length = 2;
        else if (lead == 0xE0 && continues(i + 1, 0xA0) && continues(i + 2))
            length = 3;
        else if (((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) && continues(i + 1) &&
                 continues(i + 2))
            length = 3;
        else if (lead == 0xED && continues(i + 1, 0x80, 0x9F) && continues(i + 2))
            length = 3;
        else if (lead == 0xF0 && continues(i + 1, 0x90) && continues(i + 2) && continues(i + 3))
            length = 4;
        else if (lead >= 0xF1 && lead <= 0xF3 && continues(i + 1) && continues(i + 2) && continues(i + 3))
            length = 4;
        else if (lead == 0xF4 && continues(i + 1, 0x80, 0x8F) && continues(i + 2) && continues(i + 3))
            length = 4;
        // A bad lead or broken sequence costs one byte and the scan resumes at the next one, so E2
        // 41 counts 1 invalid byte and then reads 41 as ASCII.
        if (length == 0) {
            ++invalid;
            ++i;
        } else {
            i += length;
        }
    }
    return invalid;
}

DocumentFileText DocumentTextFromBytes(const QByteArray& bytes, const QString& name) {
    // A UTF-16 or UTF-32 byte-order mark makes NUL bytes normal, so both the binary probe and the
    // UTF-8 count are skipped.
    const bool wide = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
                      bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4));
    if (!wide && QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), BinaryProbeSize)).contains('\0'))
        throw IOException(name + QStringLiteral(" is not a text file."));
    DocumentFileText text = FromFileText(DecodeSourceBytes(bytes));
    // A U+FFFD that was written as valid UTF-8 also leads here, and the count then comes out 0.
    // The count covers the whole file, not only the probed 8 KiB.
    if (!wide && text.Text.contains(QChar::ReplacementCharacter))  // else every byte was valid
        text.ReplacedBytes = CountInvalidUtf8Bytes(bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3)
                                                                                    : QByteArrayView(bytes));
    return text;
}

DocumentFileText ReadDocumentFile(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A folder is rejected by name before any read, so the message states the cause.
    if (info.isDir()) throw IOException(name + QStringLiteral(" is a folder."));
    const QByteArray bytes = ReadSourceBytes(path);
    DocumentFileText text = DocumentTextFromBytes(bytes, name);
    // The stamp is given the same bytes that were decoded, so it matches the content the editor
    // now holds.
    text.Stamp = StampFile(path, bytes);
    return text;
}

// Endings are restored before encoding, and toUtf8 adds no byte-order mark.
QByteArray DocumentFileBytes(const TextWithLineEndings& text) { return JoinLineEndings(text).toUtf8(); }

void WriteDocumentFile(const QString& path, const TextWithLineEndings& text) {
    WriteFileAtomically(path, DocumentFileBytes(text));
}

}  // namespace ZavikBasic::Ide
