#include "OutputPaneText.h"

namespace ZavikBasic::Ide {

QString AppendOutputEntry(const QString& paneText, const QString& entry) {
    if (paneText.trimmed().isEmpty()) return paneText + entry;
    return paneText + QLatin1Char('\n') + entry;
}

}  // namespace ZavikBasic::Ide
