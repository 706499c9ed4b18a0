#include "SourceText.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace ZavikBasic {

QString DecodeSourceBytes(const QByteArray& bytes) {
    auto starts = [&](std::initializer_list<unsigned char> bom) {
        if (bytes.size() < qsizetype(bom.size())) return false;
        qsizetype i = 0;
        for (unsigned char b : bom)
            if (static_cast<unsigned char>(bytes[i++]) != b) return false;
        return true;
    };
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype skip = 0;
    // UTF-32 LE must be tested before UTF-16 LE: its mark begins with the same two bytes.
    if (starts({0xEF, 0xBB, 0xBF})) {
        encoding = QStringConverter::Utf8;
        skip = 3;
    } else if (starts({0xFF, 0xFE, 0x00, 0x00})) {
        encoding = QStringConverter::Utf32LE;
        skip = 4;
    } else if (starts({0x00, 0x00, 0xFE, 0xFF})) {
        encoding = QStringConverter::Utf32BE;
        skip = 4;
    } else if (starts({0xFF, 0xFE})) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (starts({0xFE, 0xFF})) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    }
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
    return text;
}

QByteArray ReadSourceBytes(const QString& path) {
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (info.isDir())
            throw IOException(QStringLiteral("Access to the path '") + path + QStringLiteral("' is denied."));
        // A device, pipe or socket exists but is no source file: reading one could block
        // or never end, and "not found" would send the user looking in the wrong place.
        if (info.exists()) throw IOException(QStringLiteral("'") + path + QStringLiteral("' is not a regular file."));
        throw FileNotFoundException(path);
    }
    if (!file.open(QIODevice::ReadOnly))
        throw IOException(QStringLiteral("Could not read file '") + path + QStringLiteral("': ") + file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IOException(QStringLiteral("Could not read file '") + path + QStringLiteral("': ") + file.errorString());
    return bytes;
}

QString ReadSourceText(const QString& path) { return DecodeSourceBytes(ReadSourceBytes(path)); }

}  // namespace ZavikBasic
