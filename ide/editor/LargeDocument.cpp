/*
 * Decides whether a text counts as large by its character or line count, words the messages shown
 * for such a text, and cuts the text into slice end offsets at line breaks so it can be loaded
 * piece by piece.
 */
#include "LargeDocument.h"

#include <QLocale>

namespace ZavikBasic::Ide {

bool IsLargeDocument(QStringView text) {
    if (text.size() > LargeDocumentCharacters) return true;
    // A text with no LF is one line, and a trailing LF starts another, so "a\n" counts as two
    // lines.
    return text.count(u'\n') + 1 > LargeDocumentLines;
}

QString LargeDocumentNotice(const QString& name) {
    // The line limit is grouped with US English digits ("100,000") whatever the user's locale. The
    // character limit is shown in whole MB by integer division, so 4 * 1024 * 1024 gives 4.
    return QStringLiteral(
               "%1 has more than %2 lines or %3 MB: colours, checks while typing, guides, parameter hints and "
               "navigation lists are off for it.")
        .arg(name, QLocale(QLocale::English, QLocale::UnitedStates).toString(LargeDocumentLines),
             QString::number(LargeDocumentCharacters / 1048576));
}

QString LargeDocumentStatusMark() { return QStringLiteral(" (large: plain text)"); }

std::vector<qsizetype> SliceEndsAtLineBreaks(QStringView text, std::int32_t sliceLines) {
    std::vector<qsizetype> ends;
    std::int32_t lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && ++lines == sliceLines) {
            ends.push_back(i + 1);
            lines = 0;
        }
    }
    // With sliceLines 2 and "a\nb\nc" (5 characters), the second LF gives end 4 and the text end
    // adds 5. A text ending exactly on a slice's LF gets no duplicate end, and an empty text gives
    // the single end 0.
    if (ends.empty() || ends.back() != text.size()) ends.push_back(text.size());
    return ends;
}

}  // namespace ZavikBasic::Ide
