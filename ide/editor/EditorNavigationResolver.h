#pragma once
// What the identifier under the pointer leads to: a system function or runtime constant to
// its help page, a field, variable, constant, parameter or routine to its declaration.
// A pure function of the document's latest analysis and the hovered line.

#include "EditorAnalysis.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace ZavikBasic::Ide {

enum class EditorNavigationTargetKind : std::int32_t { Help = 0, Declaration = 1 };

struct EditorNavigationTarget {
    EditorNavigationTargetKind Kind = EditorNavigationTargetKind::Help;
    std::int32_t SourceColumnNumber = 0;  // 1-based start of the hovered identifier
    std::int32_t SourceLength = 0;
    QString HelpSlug;  // Help targets only
    QString FileName;  // Declaration targets only
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;

    bool operator==(const EditorNavigationTarget&) const = default;
};

class EditorNavigationResolver {
public:
    EditorNavigationResolver() = delete;

    // lineNumber and columnNumber are 1-based; fileName is the document's analysis file name.
    static std::optional<EditorNavigationTarget> TryResolve(const EditorAnalysis& analysis, const QString& fileName,
                                                            std::int32_t lineNumber, std::int32_t columnNumber,
                                                            const QString& lineText);

    // The help page of a runtime constant by its prefix (KEY_, JOY_, BLEND_, SCALE_).
    static std::optional<QString> TryGetRuntimeConstantHelpSlug(QStringView name);
};

}  // namespace ZavikBasic::Ide
