// Every code example of the help pages (the generated pages included) is what the compiler
// accepts, and the examples that show their output print exactly that. Examples that show
// an error are refused with exactly the error shown.
//
// Checking is in-process and cheap; building costs a clang run, so the printing examples are
// built together: each one that declares nothing at the top level becomes a Sub of one
// program (its variables stay its own), the others are joined at the top level as long as
// the joined program still passes the check. A marker line before each separates their output.

#include "HelpPageReader.h"
#include "compiler/codegen/ProgramCheck.h"
#include "compiler/codegen/ZavikBasicBuildPipeline.h"
#include "compiler/codegen/tests/BuilderTestSupport.h"
#include "compiler/semantic/Binder.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <future>
#include <map>
#include <mutex>
#include <optional>

namespace ZavikBasic::HelpTesting {
namespace {

using namespace Compiler;

struct Example {
    QString Page;    // relative to the Help folder
    int Number = 0;  // of the example on its page, from 1
    QString Code;
    std::optional<QString> Output;  // what it prints, or the error it reports
    bool IsError = false;
    std::map<QString, QString> Files;  // companion files it may import

    std::string Name() const { return QStringLiteral("%1, example %2").arg(Page).arg(Number).toStdString(); }
};

std::vector<Example> AllExamples() {
    std::vector<Example> examples;
    for (const QString& path : AllPagePaths()) {
        const HelpPage page = ReadHelpPage(path);
        std::map<QString, QString> files;
        int number = 0;
        for (const CodeBlock& block : page.Blocks) {
            if (!block.DataFile.isEmpty()) {
                files[block.DataFile] = block.Text;
            } else if (block.Class == QLatin1String("output")) {
                if (!examples.empty() && examples.back().Page == QDir(HelpFolder()).relativeFilePath(path))
                    examples.back().Output = block.Text;
            } else if (block.Class.isEmpty() || block.Class == QLatin1String("error")) {
                examples.push_back(Example{QDir(HelpFolder()).relativeFilePath(path), ++number, block.Text,
                                           std::nullopt, block.Class == QLatin1String("error"), files});
            }
        }
    }
    return examples;
}

// Writes the program and its companions into folder; gives the main file's path.
QString WriteProgram(const Testing::TempFolder& folder, const QString& code, const std::map<QString, QString>& files) {
    for (const auto& [name, text] : files) folder.Write(name, text.toUtf8());
    return folder.Write(QStringLiteral("main.zb"), code.toUtf8());
}

// What `zbfront check` says: nothing when the program passes, else the error without the
// folder in front of the file name.
QString CheckError(const QString& mainFile, const QString& folder) {
    try {
        auto model = std::make_shared<const SemanticModel>(
            SemanticAnalyzer::Build(Parser::Parse(SourceLineLoader::LoadFromFile(mainFile))));
        ProgramCheck::Run(Binder::Bind(model));
        return QString();
    } catch (const SourceErrorException& error) {
        return QString(error.Message()).replace(folder + QLatin1Char('/'), QString());
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

TEST(HelpExamples, EveryExampleIsAcceptedOrRefusedAsShown) {
    const std::vector<Example> examples = AllExamples();
    ASSERT_GT(examples.size(), 250u);
    for (const Example& example : examples) {
        SCOPED_TRACE(example.Name());
        Testing::TempFolder folder;
        const QString error = CheckError(WriteProgram(folder, example.Code, example.Files), folder.Root());
        if (example.IsError) {
            ASSERT_TRUE(example.Output.has_value()) << "an error example shows its error";
            EXPECT_EQ(error, *example.Output);
        } else {
            EXPECT_EQ(error, QString()) << example.Code.toStdString();
        }
    }
}

// One program built from several examples.
struct Batch {
    std::vector<const Example*> Examples;
    QString Code;
};

QString Marker(std::size_t index) { return QStringLiteral("=== example %1").arg(index); }

bool Contains(const Example& example, const char* pattern) {
    const QRegularExpression expression(
        QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return expression.match(example.Code).hasMatch();
}
// Ends the program early or imports a file: built on its own.
bool StaysAlone(const Example& example) { return !example.Files.empty() || Contains(example, "\\bTerminate\\b"); }
bool DeclaresAtTopLevel(const Example& example) {
    return StaysAlone(example) || Contains(example, "^\\s*(Type|Function|Sub|Enum|Import)\\b");
}

std::vector<Batch> MakeBatches(const std::vector<const Example*>& printing) {
    std::vector<Batch> batches;
    // Examples without declarations: each the body of a Sub of one program.
    Batch wrapped;
    QString calls;
    for (const Example* example : printing) {
        if (DeclaresAtTopLevel(*example)) continue;
        const std::size_t index = wrapped.Examples.size();
        wrapped.Examples.push_back(example);
        wrapped.Code +=
            QStringLiteral("Sub HelpExample%1()\n").arg(index) + example->Code + QStringLiteral("\nEnd Sub\n");
        calls += QStringLiteral("DebugPrint \"%1\"\nHelpExample%2\n").arg(Marker(index)).arg(index);
    }
    wrapped.Code += calls;
    if (!wrapped.Examples.empty()) batches.push_back(wrapped);
    const std::size_t firstTopLevel = batches.size();
    // The others side by side at the top level, while their names do not clash.
    for (const Example* example : printing) {
        if (!DeclaresAtTopLevel(*example)) continue;
        const auto code = [&](const Batch& batch) {
            return batch.Code + QStringLiteral("DebugPrint \"%1\"\n").arg(Marker(batch.Examples.size())) +
                   example->Code + QLatin1Char('\n');
        };
        bool joined = false;
        if (!StaysAlone(*example)) {
            for (std::size_t b = firstTopLevel; b < batches.size() && !joined; ++b) {
                if (StaysAlone(*batches[b].Examples.front())) continue;
                Testing::TempFolder folder;
                const QString candidate = code(batches[b]);
                if (CheckError(WriteProgram(folder, candidate, {}), folder.Root()).isEmpty()) {
                    batches[b].Code = candidate;
                    batches[b].Examples.push_back(example);
                    joined = true;
                }
            }
        }
        if (!joined) {
            Batch alone;
            alone.Code = code(alone);
            alone.Examples.push_back(example);
            batches.push_back(alone);
        }
    }
    return batches;
}

struct BatchRun {
    QString Failure;  // empty when the program was built and ended normally
    QString Output;
};

BatchRun BuildAndRun(const Batch& batch, const NativeExecutableBuilder& builder) {
    Testing::TempFolder folder;
    const QString main = WriteProgram(folder, batch.Code, batch.Examples.front()->Files);
    StringWriter writer;
    const auto result = ZavikBasicBuildPipeline::Build(main, &writer, &builder, false, BuildMode::Run);
    if (!result.Succeeded || !result.ExecutableFile) return {writer.ToString(), QString()};
    QProcess process;
    process.setWorkingDirectory(folder.Root());
    // The examples write their files into TempDir$(): each program gets its own, so runs side
    // by side never share a file.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder.Root());
    process.setProcessEnvironment(environment);
    process.start(*result.ExecutableFile, {});
    if (!process.waitForFinished(120000)) return {QStringLiteral("the program did not end"), QString()};
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitCode() != 0)
        return {QStringLiteral("exit code %1: %2")
                    .arg(process.exitCode())
                    .arg(QString::fromUtf8(process.readAllStandardError())),
                output};
    return {QString(), output};
}

TEST(HelpExamples, PrintingExamplesPrintWhatTheirPageShows) {
    if (const QString missing = Testing::RepositoryRuntimeMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const std::vector<Example> examples = AllExamples();
    std::vector<const Example*> printing;
    for (const Example& example : examples)
        if (!example.IsError && example.Output) printing.push_back(&example);
    ASSERT_GT(printing.size(), 100u);
    const std::vector<Batch> batches = MakeBatches(printing);
    RecordProperty("programs_built", int(batches.size()));

    // The first build holds the toolchain lock, so the runtime library is up to date before
    // the others share it; then two builds at a time.
    std::vector<BatchRun> runs(batches.size());
    {
        Testing::RepositoryRuntimeBuilder locked;
        ASSERT_TRUE(locked.Locked());
        runs[0] = BuildAndRun(batches[0], locked);
    }
    Testing::TestBuilder shared;
    Testing::UseRepositoryRuntime(shared);
    std::size_t next = 1;
    std::mutex mutex;
    auto worker = [&] {
        for (;;) {
            std::size_t index;
            {
                std::lock_guard lock(mutex);
                if (next >= batches.size()) return;
                index = next++;
            }
            runs[index] = BuildAndRun(batches[index], shared);
        }
    };
    auto second = std::async(std::launch::async, worker);
    worker();
    second.get();

    for (std::size_t b = 0; b < batches.size(); ++b) {
        const Batch& batch = batches[b];
        EXPECT_EQ(runs[b].Failure, QString()) << batch.Code.toStdString();
        QStringList lines = runs[b].Output.split(QLatin1Char('\n'));
        for (std::size_t i = 0; i < batch.Examples.size(); ++i) {
            SCOPED_TRACE(batch.Examples[i]->Name());
            const qsizetype start = lines.indexOf(Marker(i));
            const qsizetype end = i + 1 < batch.Examples.size() ? lines.indexOf(Marker(i + 1)) : lines.size();
            ASSERT_GE(start, 0) << "the example did not run";
            QStringList printed = lines.mid(start + 1, (end < 0 ? lines.size() : end) - start - 1);
            while (!printed.isEmpty() && printed.last().isEmpty()) printed.removeLast();
            EXPECT_EQ(printed.join(QLatin1Char('\n')), *batch.Examples[i]->Output);
        }
    }
}

}  // namespace
}  // namespace ZavikBasic::HelpTesting
