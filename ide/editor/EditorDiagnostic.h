#pragma once
// One problem of an editor analysis, as the squiggles and the indicator bar show it.

#include <QString>
#include <cstdint>

namespace ZavikBasic::Ide {

struct EditorDiagnostic {
    QString Message;
    std::int32_t LineNumber = 0;    // 1-based
    std::int32_t ColumnNumber = 0;  // 1-based
    std::int32_t Length = 0;        // 0 when only a position is known
    QString FileName;

    bool operator==(const EditorDiagnostic&) const = default;
};

}  // namespace ZavikBasic::Ide
