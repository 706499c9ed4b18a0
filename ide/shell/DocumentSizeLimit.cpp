/*
 * Refuses documents too large for the editor by throwing IOException with a size message.
 * CheckFileSizeForEditing judges the size on disk before any read, and CheckTextForEditing judges
 * the byte count and the longest decoded line afterwards.
 */
#include "DocumentSizeLimit.h"

#include "common/Errors.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace ZavikBasic::Ide {

QString TooLargeToEditMessage(const QString& name, qint64 bytes) {
    // Rounds to the nearest whole megabyte but never shows 0: 100 KB gives 1, and 1.6 MB gives 2.
    const qint64 megabytes = std::max<qint64>(1, std::llround(double(bytes) / (1024.0 * 1024.0)));
    return QStringLiteral("%1 is too large to edit here (%2 MB).").arg(name).arg(megabytes);
}

qsizetype LongestLineLength(QStringView text) {
    qsizetype longest = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A CR LF pair counts as two breaks with an empty line between them, which never raises
        // the maximum.
        if (text[i] != u'\n' && text[i] != u'\r') continue;
        longest = std::max(longest, i - start);
        start = i + 1;
    }
    // The last line has no break after it, so for "ab\ncde" the loop records 2 and this returns 3.
    return std::max(longest, text.size() - start);
}

void CheckFileSizeForEditing(const QString& path) {
    const QFileInfo file(path);
    // QFileInfo reports 0 for a path that does not exist, so a missing file passes this check.
    if (file.size() > MaxEditableFileBytes) throw IOException(TooLargeToEditMessage(file.fileName(), file.size()));
}

void CheckTextForEditing(const QString& name, qint64 bytes, QStringView text) {
    if (bytes > MaxEditableFileBytes || LongestLineLength(text) > MaxEditableLineLength)
        throw IOException(TooLargeToEditMessage(name, bytes));
}

}  // namespace ZavikBasic::Ide
