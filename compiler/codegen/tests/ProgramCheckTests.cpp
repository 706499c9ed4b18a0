// What the check accepts, the C writer writes: every program of the repository that passes
// the check emits without an error. (Compiling the emitted C is the compile tests' part.)

#include "CEmitterTestSupport.h"

#include "compiler/codegen/ProgramCheck.h"
#include "compiler/syntax/SyntaxErrorException.h"

#include <QDir>

using namespace ZavikBasic;
using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;

namespace {

TEST(ProgramCheckTest, EveryProgramTheCheckAcceptsEmits) {
    const QStringList programs = TrackedPrograms();
    if (programs.isEmpty()) GTEST_SKIP() << "not a git checkout";
    int accepted = 0;
    for (const QString& relative : programs) {
        const QString path = QDir(QStringLiteral(ZB_SOURCE_DIR)).filePath(relative);
        BoundPtr<BoundProgram> bound;
        try {
            bound = BindFile(path);
            ProgramCheck::Run(bound);
        } catch (const SyntaxErrorException&) {
            continue;
        } catch (const SemanticErrorException&) {
            continue;
        } catch (const DecimalLiteralOverflowException&) {
            continue;
        } catch (const std::exception& e) {
            ADD_FAILURE() << relative.toStdString() << ": the check failed without a located error: " << e.what();
            continue;
        }
        ++accepted;
        try {
            StringWriter writer;
            CEmitter::Emit(&writer, bound, path);
        } catch (const std::exception& e) {
            ADD_FAILURE() << relative.toStdString() << ": accepted by the check, refused by the C writer: " << e.what();
        }
    }
    // The test programs of the repository are meant to build.
    EXPECT_GE(accepted, 20);
}

}  // namespace
