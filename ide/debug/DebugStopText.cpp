/*
 * Builds the output pane's one-line texts for a stop and for a broken pipe. DescribeDebugStop
 * names the reason through DebugStopReasonName and keeps only the file's name, without its folder.
 */
#include "DebugStopText.h"

#include <QFileInfo>

namespace ZavikBasic::Ide {

using Compiler::ZavikBasicDebugStopReason;

QString DebugStopReasonName(ZavikBasicDebugStopReason reason) {
    switch (reason) {
    case ZavikBasicDebugStopReason::Breakpoint: return QStringLiteral("Breakpoint");
    case ZavikBasicDebugStopReason::Step: return QStringLiteral("Step");
    case ZavikBasicDebugStopReason::Pause: return QStringLiteral("Pause");
    case ZavikBasicDebugStopReason::Error: return QStringLiteral("Error");
    }
    // Reached for a value outside the four named reasons, such as one cast straight from a byte
    // the program sent; it is shown as its decimal number.
    return QString::number(static_cast<unsigned>(reason));
}

QString DescribeDebugStop(const DebugStopInfo& stop) {
    return QStringLiteral("Paused at %1(%2,%3) [%4].")
        .arg(QFileInfo(stop.FilePath).fileName())
        .arg(stop.LineNumber)
        .arg(stop.ColumnNumber)
        .arg(DebugStopReasonName(stop.Reason));
}

QString DescribeDebuggerDisconnect(const QString& reason) {
    // Trailing periods are chopped so the appended one is never doubled: " pipe closed. " trims to
    // "pipe closed.", chops to "pipe closed", and gives "Debugger disconnected: pipe closed.".
    QString text = reason.trimmed();
    while (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return QStringLiteral("Debugger disconnected: ") + text + QLatin1Char('.');
}

}  // namespace ZavikBasic::Ide
