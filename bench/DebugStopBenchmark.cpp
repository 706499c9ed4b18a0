// What one debugger stop costs with many visible variables: the program's side (reading
// every registered variable defensively and writing the stop message), the IDE's side
// (decoding the message into the paused-variable store), and a whole step: the session
// sends Step Into to a child process of this benchmark and waits for its next stop.
//   debug_stop_benchmark --benchmark_filter=Step/2000
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ide/debug/DebugWireCodec.h"
#include "ide/debug/NativeDebugSession.h"

#include <condition_variable>
#include <mutex>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include "ZavikBasicRuntime.h"
#include "DebugTestHooks.h"
}

namespace {

// The runtime reads these fields through the offsets in RecordFields, so each member's type must
// match the value kind its descriptor gives.
struct Record {
    long long id;
    const char* label;
    double weight;
};

// Each entry gives the name shown in the stop, the value kind, the byte offset inside Record and a
// null last member.
const ZavikBasicDebugFieldDescriptor RecordFields[] = {
    {"id", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(Record, id), nullptr},
    {"label$", ZAVIK_BASIC_DEBUG_VALUE_STRING, offsetof(Record, label), nullptr},
    {"weight#", ZAVIK_BASIC_DEBUG_VALUE_DOUBLE, offsetof(Record, weight), nullptr},
};
// The 3 is the number of entries in RecordFields and has to change with that array.
const ZavikBasicDebugTypeDescriptor RecordType = {"Record", RecordFields, 3, sizeof(Record)};

// Globals of a program: a quarter each Integer, Double, String and record object. They
// are registered once and stay (the runtime has no way to unregister globals).
struct Globals {
    // Owns the name strings whose c_str pointers are handed to the runtime, so these strings must
    // stay where they are once registered.
    std::vector<std::string> names;
    // Each value vector has count slots, but only slot i with the matching i % 4 is used; the
    // runtime keeps the element addresses.
    std::vector<long long> integers;
    std::vector<double> doubles;
    std::vector<const char*> strings;
    std::vector<void*> objects;
};

// Registers count variables once per process. A later call with the same count returns the
// existing set, and any other count aborts.
Globals& RegisterGlobals(int count) {
    static Globals globals;
    static int registered = 0;
    if (registered != 0) {
        if (registered != count) std::abort();  // one size per process: registrations stay
        return globals;
    }
    registered = count;
    // Reserving first stops push_back from moving the strings; a short string keeps its characters
    // inside the object, so a move would leave earlier c_str pointers dangling.
    globals.names.reserve(count);
    // The vectors are sized before any address is taken and are never resized afterwards, which
    // keeps each registered address valid.
    globals.integers.resize(count);
    globals.doubles.resize(count);
    globals.strings.resize(count);
    globals.objects.resize(count);
    for (int i = 0; i < count; ++i) {
        globals.names.push_back("v" + std::to_string(i));
        const char* name = globals.names.back().c_str();
        // For count 2000 this gives 500 of each kind. For example, v0 is the Integer 0, v1 the
        // Double 1/3, v2 the String "text number 2" and v3 a Record with id 3.
        switch (i % 4) {
        case 0:
            globals.integers[i] = i * 7;
            ZavikBasicRuntime_DebugRegisterInteger(name, &globals.integers[i]);
            break;
        case 1:
            globals.doubles[i] = i / 3.0;
            ZavikBasicRuntime_DebugRegisterDouble(name, &globals.doubles[i]);
            break;
        case 2:
            // The copy is kept for the rest of the process, because the runtime keeps reading it
            // through &strings[i].
            globals.strings[i] = strdup(("text number " + std::to_string(i)).c_str());
            ZavikBasicRuntime_DebugRegisterString(name, &globals.strings[i]);
            break;
        default: {
            // calloc zeroes the record. The runtime is given the slot &objects[i], not the record
            // itself, and reads the record through that slot.
            auto* record = static_cast<Record*>(std::calloc(1, sizeof(Record)));
            record->id = i;
            record->label = strdup("label");
            record->weight = 0.5;
            globals.objects[i] = record;
            ZavikBasicRuntime_DebugRegisterObject(name, &globals.objects[i], &RecordType);
            break;
        }
        }
    }
    return globals;
}

// Returns the variable bytes of one stop, as the runtime writes them into a 1 MiB buffer. The
// buffer is then cut down to the size the call returns.
std::vector<unsigned char> CollectStop(int count) {
    RegisterGlobals(count);
    std::vector<unsigned char> buffer(1 << 20);
    buffer.resize(ZavikBasicRuntimeTest_DebugWriteVariables(buffer.data(), buffer.size()));
    return buffer;
}

void Collect(benchmark::State& state) {
    RegisterGlobals(int(state.range(0)));
    std::vector<unsigned char> buffer(1 << 20);
    std::size_t used = 0;
    for (auto _ : state) {
        // The buffer is reused, so only the writing is timed. The "bytes" counter reports the size
        // from the last pass.
        used = ZavikBasicRuntimeTest_DebugWriteVariables(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = double(used);
}
BENCHMARK(Collect)->Arg(2000)->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state) {
    using namespace ZavikBasic::Ide;
    const std::vector<unsigned char> variables = CollectStop(int(state.range(0)));
    QByteArray body;
    // The body is a reason byte, three Int32 fields (all 1 here) and the source path, followed by
    // the variable bytes, in the order ReadStopBody reads them.
    body.append(char(ZavikBasic::Compiler::ZavikBasicDebugStopReason::Step));
    DebugWire::WriteInt32(body, 1);
    DebugWire::WriteInt32(body, 1);
    DebugWire::WriteInt32(body, 1);
    DebugWire::WriteString(body, QStringLiteral("/main.zb"));
    body.append(reinterpret_cast<const char*>(variables.data()), qsizetype(variables.size()));
    for (auto _ : state) {
        qsizetype position = 0;
        // position is reset on each pass, so every decode reads the body from its start. The
        // callback hands back fewer bytes near the end and 0 once the body is used up.
        DebugWireReader reader([&](char* out, std::size_t capacity) {
            const std::size_t take = std::min(capacity, std::size_t(body.size() - position));
            std::memcpy(out, body.constData() + position, take);
            position += qsizetype(take);
            return take;
        });
        DebugStopMessage stop = DebugWire::ReadStopBody(reader);
        benchmark::DoNotOptimize(stop.Variables.Entries().size());
    }
}
BENCHMARK(Decode)->Arg(2000)->Unit(benchmark::kMillisecond);

// main checks argv[1] against this flag to run as the debugged program.
constexpr const char* ChildFlag = "--debug-child";
// The breakpoint in Step uses the same path, so the child's line-1 statement matches it.
constexpr const char* ChildSource = "/debug-stop-benchmark.zb";

// The debugged program: its globals, then two statements in a loop (it is killed at the end).
[[noreturn]] void RunChild(int count) {
    RegisterGlobals(count);
    ZavikBasicRuntime_DebugPushFrame();
    for (;;) {
        ZavikBasicRuntime_DebugStatement(ChildSource, 1, 1);
        ZavikBasicRuntime_DebugStatement(ChildSource, 2, 1);
    }
}

void Step(benchmark::State& state) {
    using namespace ZavikBasic::Ide;
    // Putting the pid in the pipe name keeps two runs of the benchmark apart.
    const QString pipeName = QStringLiteral("bench-%1").arg(getpid());
    NativeDebugSession session(pipeName);
    std::mutex lock;
    std::condition_variable changed;
    int stops = 0;
    QObject::connect(&session, &NativeDebugSession::Ready, [&] {
        session.SetBreakpointsAsync({DebugBreakpoint{QString::fromUtf8(ChildSource), 1}});
    });
    // stops is shared with the thread that waits, so it changes only under the lock, and every
    // waiter is woken to recheck it.
    QObject::connect(&session, &NativeDebugSession::Stopped, [&](const DebugStopInfo&) {
        std::lock_guard guard(lock);
        ++stops;
        changed.notify_all();
    });
    // Waiting for the connection starts before the child is spawned.
    QFuture<void> connected = session.WaitForConnectionAsync();

    const std::string self = "/proc/self/exe";
    const std::string countText = std::to_string(state.range(0));
    const std::string pipeVariable = "ZAVIKBASIC_DEBUG_PIPE=" + pipeName.toStdString();
    // The arguments are the path, the flag and the count, giving argc 3 as main expects. The
    // environment holds only the pipe variable.
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(ChildFlag), const_cast<char*>(countText.c_str()),
                    nullptr};
    char* envp[] = {const_cast<char*>(pipeVariable.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp) != 0) {
        state.SkipWithError("cannot start the debugged program");
        return;
    }
    connected.waitForFinished();
    auto waitForStop = [&](int expected) {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return stops >= expected; });
    };
    // The first stop is the breakpoint; it is waited for before timing starts.
    waitForStop(1);
    for (auto _ : state) {
        const int before = stops;
        session.SendSimpleCommandAsync(ZavikBasic::Compiler::ZavikBasicDebugCommandKind::StepInto, true);
        // Each pass waits for exactly one more stop than before the command.
        waitForStop(before + 1);
    }
    // The child loops forever, so it is killed, and waitpid reaps it before the session is
    // disposed.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    session.DisposeAsync().waitForFinished();
}
// Real time is used because the wait is spent on another process and on the pipe, not on this
// thread's CPU.
BENCHMARK(Step)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// With exactly the flag and a count, the process becomes the debugged child, which never returns;
// otherwise it runs the benchmarks.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], ChildFlag) == 0) RunChild(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
