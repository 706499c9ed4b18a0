// The editor's language services on a 20,000-line document: one full analysis (what every
// pause in typing costs a worker thread) and one completion list at a caret inside a routine.

#include "ProgramGenerator.h"
#include "ide/editor/CompletionItems.h"
#include "ide/editor/EditorAnalysisBuilder.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace ZavikBasic::Ide;

namespace {

const QString& Program20k() {
    static const QString program = ZavikBasic::Bench::GenerateProgram(20000);
    return program;
}

}  // namespace

static void BM_AnalyzeDocument20k(benchmark::State& state) {
    const QString& text = Program20k();
    for (auto _ : state) {
        EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(text, QString(), QString(), nullptr);
        benchmark::DoNotOptimize(analysis.SemanticModel.get());
    }
    const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(text, QString(), QString(), nullptr);
    state.counters["routines"] = double(analysis.Routines().size());
    state.counters["diagnostics"] = double(analysis.Diagnostics->size());
}
BENCHMARK(BM_AnalyzeDocument20k)->Unit(benchmark::kMillisecond);

// The whole list (no prefix typed) at the start of the first statement of the middle routine.
static void BM_CompletionList20k(benchmark::State& state) {
    const QString& text = Program20k();
    const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(text, QString(), QString(), nullptr);
    const auto& routines = analysis.Routines();
    const int targetLine = routines.empty() ? 10000 : routines[routines.size() / 2].LineNumber + 1;
    qsizetype caret = 0;
    for (int line = 1; line < targetLine && caret >= 0; ++line) caret = text.indexOf(u'\n', caret) + 1;
    while (caret < text.size() && text[caret].isSpace()) ++caret;
    for (auto _ : state) {
        CompletionList list = BuildCompletionList(analysis, QStringLiteral("<editor>"), text, caret);
        benchmark::DoNotOptimize(list.Items.data());
    }
    state.counters["items"] =
        double(BuildCompletionList(analysis, QStringLiteral("<editor>"), text, caret).Items.size());
}
BENCHMARK(BM_CompletionList20k)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
