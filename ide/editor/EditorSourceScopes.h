#pragma once
// Which routine a source line lies in, from the analysed program's statements. A routine
// reaches to the last line of its last statement: its End line lies outside it.

#include "compiler/semantic/SemanticModel.h"

#include <QString>
#include <cstdint>

namespace ZavikBasic::Ide {

std::int32_t GetStatementLastLine(const Compiler::StatementSyntax& statement);
// The largest last line of the block's statements; 0 for an empty block.
std::int32_t GetBlockLastLine(const Compiler::BlockSyntax* block);

// The routine of the first Function or Sub of fileName (the analysis file name) whose lines
// hold lineNumber, or null.
const Compiler::RoutineSymbol* FindEnclosingRoutine(const Compiler::SemanticModel& model, const QString& fileName,
                                                    std::int32_t lineNumber);

// The model's record type of that name (ignoring case), or null.
const Compiler::TypeSymbol* TryFindTypeSymbol(const Compiler::SemanticModel& model, QStringView name);

}  // namespace ZavikBasic::Ide
