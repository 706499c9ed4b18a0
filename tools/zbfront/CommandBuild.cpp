#include "Commands.h"

#include "compiler/codegen/NativeExecutableBuilder.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/codegen/ZavikBasicBuildPipeline.h"

#include <cstdio>

namespace ZavikBasic::Front {

namespace {

class StandardOutputWriter final : public Compiler::TextWriter {
public:
    void Write(const QString& text) override {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
        std::fflush(stdout);
    }
};

}  // namespace

// Builds FILE into an executable beside it, printing the pipeline's progress lines; with the
// debugger's hooks, or as the IDE's Run builds it (RunBuildForRun, `build --run`).
// Exits 0 only when the executable was produced; 1 for an error in the program, 2 otherwise.
static int Build(const QString& file, Compiler::BuildMode mode) {
    if (file == QLatin1String("-")) {
        std::fputs("zbfront: build needs a source file, not standard input\n", stderr);
        return 2;
    }
    StandardOutputWriter output;
    const auto result = Compiler::ZavikBasicBuildPipeline::Build(
        file, &output, &Compiler::NativeExecutableBuilder::Default, true, mode);
    if (result.Succeeded) return 0;
    return result.Failure && result.Failure->FileName ? 1 : 2;
}

int RunBuild(const QString& file) { return Build(file, Compiler::BuildMode::Debug); }

int RunBuildForRun(const QString& file) { return Build(file, Compiler::BuildMode::Run); }

}  // namespace ZavikBasic::Front
