#pragma once
// Documents past a size are edited as plain text: no colours, no checks while typing, no
// scope guides, routine separators, parameter hints or navigation lists, and their text
// goes into the editor in slices. A program that size is not written by hand, and the
// services above each cost a pass over every line per change.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace ZavikBasic::Ide {

constexpr std::int32_t LargeDocumentLines = 100'000;
constexpr qsizetype LargeDocumentCharacters = 4 * 1024 * 1024;
// Lines put into the editor per slice while a large text loads.
constexpr std::int32_t LoadSliceLines = 10'000;

// More lines than LargeDocumentLines (line breaks + 1) or more characters than LargeDocumentCharacters.
bool IsLargeDocument(QStringView text);

// What the output pane and the status bar say about a large document.
QString LargeDocumentNotice(const QString& name);
QString LargeDocumentStatusMark();

// The offsets where the slices of a text end: after every sliceLines-th LF, and the
// text's end (one slice for a text with fewer lines).
std::vector<qsizetype> SliceEndsAtLineBreaks(QStringView text, std::int32_t sliceLines);

}  // namespace ZavikBasic::Ide
