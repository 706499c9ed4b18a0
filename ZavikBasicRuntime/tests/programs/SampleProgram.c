/* A program shaped like the C writer's output (entry point, runtime calls, checked
 * accesses), with a scenario chosen by the first argument so that one executable serves
 * the child-process tests. */

#include "ZavikBasicRuntime.h"

#include <string.h>

typedef struct Enemy Enemy;

/* Lays the record out as the C writer does: an array field followed by its length companion
   __zavik_basic_len_path. */
struct Enemy
{
    long long hp;
    const char* name;
    double* path;
    long long __zavik_basic_len_path;
};

/* Without an argument this stays empty, no scenario branch matches, and the program runs to its
   normal end. */
static const char* scenario = "";
static long long depth;

/* Calls itself until the stack runs out (the depth check only hides that from the compiler). */
static long long Recurse(long long n)
{
    /* Being volatile, the 64-element array, 512 bytes per call, cannot be optimised away, so each
       frame uses real stack and the stack runs out sooner. */
    volatile long long padding[64];
    padding[n % 64] = n;
    ++depth;
    if (depth < 0)
        return 0;
    /* The addition after the call means the recursion is not a tail call, so each level keeps its
       frame. */
    return Recurse(n + 1) + padding[n % 64];
}

static long long total_;

static int ZavikBasicProgram_Main(void)
{
    ZavikBasicRuntime_Initialize();
    ZavikBasicRuntime_DebugRegisterInteger("total%", &total_);
    ZavikBasicRuntime_DebugPushFrame();
    ZavikBasicRuntime_DebugStatement("/src/game.zb", 3, 1);
    long long* scores = NULL;
    long long __zavik_basic_len_scores = 0;
    /* Allocates 10 elements and writes the length into the companion variable. The array name and
       source position travel with the call. */
    ZavikBasicRuntime_ResizeArray((void**)&scores, sizeof(long long), &__zavik_basic_len_scores, 10, "scores%", "/src/game.zb", 3, 5);
    for (long long i = 0; i < 10; ++i)
        scores[ZavikBasicRuntime_CheckArrayIndex(i, __zavik_basic_len_scores, "scores%", 0, "/src/game.zb", 4, 9)] = i * i;
    Enemy* boss = (Enemy*)ZavikBasicRuntime_AllocateObject(sizeof(Enemy));
    ((Enemy*)ZavikBasicRuntime_RequireObject(boss, "Enemy", "/src/game.zb", 6, 1))->hp = 99;
    ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_Concat("hp ", ZavikBasicRuntime_Str((double)boss->hp)));
    /* scores[9] holds 9 * 9 = 81. */
    ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_Concat("last ", ZavikBasicRuntime_Str((double)scores[9])));

    if (strcmp(scenario, "index") == 0)
        scores[ZavikBasicRuntime_CheckArrayIndex(10, __zavik_basic_len_scores, "scores%", 0, "/src/game.zb", 12, 5)] = 1;
    if (strcmp(scenario, "null") == 0)
    {
        ZavikBasicRuntime_FreeObject((void**)&boss, "Enemy", "/src/game.zb", 14, 1);
        ((Enemy*)ZavikBasicRuntime_RequireObject(boss, "Enemy", "/src/game.zb", 15, 3))->hp = 1;
    }
    if (strcmp(scenario, "divide") == 0)
    {
        /* Marking zero volatile stops the compiler from folding the division or rejecting a
           constant zero divisor, so the integer division really happens at run time. */
        volatile long long zero = 0;
        ZavikBasicRuntime_DebugStatement("/src/game.zb", 20, 9);
        ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_Str((double)(scores[3] / zero)));
    }
    if (strcmp(scenario, "file") == 0)
    {
        ZavikBasicRuntime_DebugStatement("/src/game.zb", 22, 5);
        ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_ReadLine(0));
    }
    if (strcmp(scenario, "recursion") == 0)
        ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_Str((double)Recurse(0)));
    if (strcmp(scenario, "memory") == 0)
    {
        long long* huge = NULL;
        long long __zavik_basic_len_huge = 0;
        ZavikBasicRuntime_DebugStatement("/src/game.zb", 24, 5);
        /* Requests 100,000,000 elements of 8 bytes, which is 800,000,000 bytes. */
        ZavikBasicRuntime_ResizeArray((void**)&huge, sizeof(long long), &__zavik_basic_len_huge, 100000000, "huge%", "/src/game.zb", 24, 5);
    }
    if (strcmp(scenario, "terminate") == 0)
    {
        ZavikBasicRuntime_DebugPrint("bye");
        ZavikBasicRuntime_Terminate(7);
    }

    /* Teardown reverses setup: the array is freed, the frame pushed at the start is popped, then
       the runtime is finalised. */
    ZavikBasicRuntime_FreeArray((void**)&scores, &__zavik_basic_len_scores);
    ZavikBasicRuntime_DebugPopFrame();
    ZavikBasicRuntime_Finalize();
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1)
        scenario = argv[1];
    int exitCode = ZavikBasicProgram_Main();
    /* The result is passed through the runtime's exit call; the return is reached only if that
       call returns. */
    ZavikBasicRuntime_Exit(exitCode);
    return exitCode;
}
