#include "OutputPaneText.h"

namespace ZavikBasic::Ide {

bool IsBlankOutput(QStringView text) { return text.trimmed().isEmpty(); }

QString OutputEntryText(bool paneIsBlank, const QString& entry) {
    return paneIsBlank ? entry : QLatin1Char('\n') + entry;
}

QString AppendOutputEntry(const QString& paneText, const QString& entry) {
    return paneText + OutputEntryText(IsBlankOutput(paneText), entry);
}

}  // namespace ZavikBasic::Ide
