// The runtime inside a whole program: start, output, runtime errors and their exit codes.
#include "RuntimeTestSupport.h"

using namespace ZavikBasicRuntimeTests;

namespace {

ProcessResult RunSample(const char* scenario) { return RunProcess({ZB_RUNTIME_SAMPLE_PROGRAM, scenario}); }

TEST(RuntimeProgram, RunsToTheEndWithExitCodeZero) {
    const ProcessResult result = RunSample("ok");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, "hp 99\nlast 81\n");
    EXPECT_EQ(result.Errors, "");
}

TEST(RuntimeProgram, RuntimeErrorsPrintOneLineAndExitWithOne) {
    struct Case { const char* scenario; const char* errors; };
    const Case cases[] = {
        {"index", "/src/game.zb:12:5: runtime error: index 10 is out of range in array 'scores%': dimension 0 goes from 0 to 9\n"},
        {"null", "/src/game.zb:15:3: runtime error: object of type 'Enemy' is Null\n"},
        // Without a position of their own, errors name the last statement reached.
        {"divide", "/src/game.zb:20:9: runtime error: integer division by zero\n"},
        {"file", "/src/game.zb:22:5: runtime error: ReadLine: file handle 0 is not open\n"},
        {"recursion", "/src/game.zb:3:1: runtime error: stack overflow (routines nested too deeply)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const ProcessResult result = RunSample(c.scenario);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Errors, c.errors);
        EXPECT_EQ(result.Output, "hp 99\nlast 81\n");  // output before the error is not lost
    }
}

// The collector honours a heap limit from the environment: an array beyond it fails
// without using the machine's memory, and only our message is printed.
TEST(RuntimeProgram, RunningOutOfMemoryPrintsOnlyTheRuntimeError) {
    const ProcessResult result =
        RunProcess({ZB_RUNTIME_SAMPLE_PROGRAM, "memory"}, {"GC_MAXIMUM_HEAP_SIZE=33554432"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Errors,
              "/src/game.zb:24:5: runtime error: out of memory (800000000 bytes requested)\n");
}

TEST(RuntimeProgram, TerminateEndsWithItsCode) {
    const ProcessResult result = RunSample("terminate");
    EXPECT_EQ(result.ExitCode, 7);
    EXPECT_EQ(result.Output, "hp 99\nlast 81\nbye\n");
    EXPECT_EQ(result.Errors, "");
}

TEST(RuntimeLifecycleDeathTest, ExitAndTerminateUseTheGivenCode) {
    EXPECT_EXIT(ZavikBasicRuntime_Exit(3), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(ZavikBasicRuntime_Terminate(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ZavikBasicRuntime_Terminate(258), ::testing::ExitedWithCode(2), "");  // modulo 256
    EXPECT_EXIT(ZavikBasicRuntime_Terminate(-1), ::testing::ExitedWithCode(255), "");
}

TEST(RuntimeLifecycleDeathTest, TerminateWritesOpenFiles) {
    ScratchFolder folder;
    const std::string path = folder.File("out.txt");
    EXPECT_EXIT(
        {
            long long file = ZavikBasicRuntime_OpenFile(path.c_str(), true);
            ZavikBasicRuntime_WriteLine(file, "kept");
            ZavikBasicRuntime_Terminate(4);
        },
        ::testing::ExitedWithCode(4), "");
    EXPECT_EQ(folder.Read("out.txt"), "kept\n");
}

}  // namespace
