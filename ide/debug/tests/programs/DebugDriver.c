/* A debugged program shaped like the C writer's output: globals registered before the main
 * frame, a routine with its own frame, a block left by Goto, a one-line If, a loop, and
 * objects described by debug descriptors (a cycle, a Null, array fields). The first
 * argument picks a scenario: "run" (the default), "error" (an index out of range after
 * line 11), "crash" (a write through a bad pointer after line 11), "recursion" (a routine
 * at line 30 that calls itself until the stack runs out) and "garbage" (variables
 * registered at addresses that cannot be read, or hold pointers into nowhere).
 *
 * Source lines of the pretend program (file /src/dbg.zb):
 *   1  score% = 10                 20  Function Square%(n%)
 *   2  title$ = ...                21      Dim sq% = n * n
 *   3  flag = True ...            22      Return sq
 *   4  head = New Node ...
 *   5  If True Then                (block with Dim local%)
 *   6      local% = 5 : Goto out
 *   7  out: result% = Square(score)
 *   8  If flag Then score = 1      (two statements on one line)
 *   9  For i% = 1 To 3
 *  10      total% = total% + i%
 *  11  Print "done"
 */

#define _GNU_SOURCE

#include "ZavikBasicRuntime.h"

#include <stdint.h>
#include <string.h>
#include <sys/mman.h>

#define SOURCE "/src/dbg.zb"

typedef struct Vec Vec;
typedef struct Node Node;
typedef struct Holder Holder;

struct Vec
{
    double x;
    double y;
};

struct Node
{
    long long id;
    const char* label;
    Node* next;
    bool alive;
    float weight;
};

struct Holder
{
    long long* items;
    long long __zavik_basic_len_items;
    long long fixed[3];
    const char* name;
    Vec* pos;
};

static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_Vec;
static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_Node;
static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_Holder;

static const ZavikBasicDebugFieldDescriptor ZavikBasicDebugFields_Vec[] =
{
    { "x", ZAVIK_BASIC_DEBUG_VALUE_DOUBLE, offsetof(Vec, x), NULL },
    { "y", ZAVIK_BASIC_DEBUG_VALUE_DOUBLE, offsetof(Vec, y), NULL },
};
static const ZavikBasicDebugFieldDescriptor ZavikBasicDebugFields_Node[] =
{
    { "id", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(Node, id), NULL },
    { "label$", ZAVIK_BASIC_DEBUG_VALUE_STRING, offsetof(Node, label), NULL },
    { "next", ZAVIK_BASIC_DEBUG_VALUE_OBJECT, offsetof(Node, next), &ZavikBasicDebugType_Node },
    { "alive", ZAVIK_BASIC_DEBUG_VALUE_BOOLEAN, offsetof(Node, alive), NULL },
    { "weight!", ZAVIK_BASIC_DEBUG_VALUE_FLOAT, offsetof(Node, weight), NULL },
};
static const ZavikBasicDebugFieldDescriptor ZavikBasicDebugFields_Holder[] =
{
    { "items", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(Holder, items), NULL },
    { "fixed", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(Holder, fixed), NULL },
    { "name$", ZAVIK_BASIC_DEBUG_VALUE_STRING, offsetof(Holder, name), NULL },
    { "pos", ZAVIK_BASIC_DEBUG_VALUE_OBJECT, offsetof(Holder, pos), &ZavikBasicDebugType_Vec },
};

static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_Vec =
{
    "Vec",
    ZavikBasicDebugFields_Vec,
    2,
    sizeof(Vec)
};
static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_Node =
{
    "Node",
    ZavikBasicDebugFields_Node,
    5,
    sizeof(Node)
};
static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_Holder =
{
    "Holder",
    ZavikBasicDebugFields_Holder,
    4,
    sizeof(Holder)
};

static const char* scenario = "run";

static bool flag_;
static Node* head;
static Holder* holder;
static Node* nothing;
static double ratio_;
static long long result_;
static long long score_;
static float speed_;
static const char* title_;
static long long total_;

static long long Square(long long n_)
{
    long long __zavik_basic_result_1 = 0;
    ZavikBasicRuntime_DebugPushFrame();
    ZavikBasicRuntime_DebugRegisterInteger("n%", &n_);
    long long sq_ = n_ * n_;
    ZavikBasicRuntime_DebugRegisterInteger("sq%", &sq_);
    ZavikBasicRuntime_DebugStatement(SOURCE, 21, 5);
    ZavikBasicRuntime_DebugStatement(SOURCE, 22, 5);
    __zavik_basic_result_1 = sq_;
    goto __zavik_basic_exit_1;
    {
        /* Dim unused% after the Return: never registered, yet counted below. */
    }
__zavik_basic_exit_1:
    ZavikBasicRuntime_DebugUnregisterVariables(3);
    ZavikBasicRuntime_DebugPopFrame();
    return __zavik_basic_result_1;
}

/* Line 30: Function Deeper%(n%) ... Return Deeper(n + 1) */
static long long Deeper(long long n_)
{
    long long __zavik_basic_result_3 = 0;
    volatile char padding[256];
    padding[n_ % 256] = (char)n_;
    ZavikBasicRuntime_DebugPushFrame();
    ZavikBasicRuntime_DebugRegisterInteger("n%", &n_);
    ZavikBasicRuntime_DebugStatement(SOURCE, 30, 5);
    if (n_ < 0) /* never: keeps the compiler from calling the recursion endless */
        return 0;
    __zavik_basic_result_3 = Deeper(n_ + 1) + padding[n_ % 256];
    ZavikBasicRuntime_DebugUnregisterVariables(1);
    ZavikBasicRuntime_DebugPopFrame();
    return __zavik_basic_result_3;
}

/* Registers variables whose storage cannot be trusted, then stops at line 2. */
static void Garbage(void)
{
    /* A page that is gone by the time the debugger reads it. */
    void* page = mmap(NULL, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const char* badText = (const char*)(uintptr_t)0xdead0000u;
    void* badObject = (void*)(uintptr_t)0x10;
    void* goneObject = page;
    const char* goneText = (const char*)page;
    strcpy((char*)page, "soon gone");
    munmap(page, 4096);
    long long* badAddress = (long long*)(uintptr_t)0x8;
    void* someObject = &total_;
    ZavikBasicRuntime_DebugPushFrame();
    ZavikBasicRuntime_DebugRegisterString("badText$", &badText);
    ZavikBasicRuntime_DebugRegisterObject("badObject", (void* const*)&badObject, &ZavikBasicDebugType_Node);
    ZavikBasicRuntime_DebugRegisterObject("goneObject", (void* const*)&goneObject, &ZavikBasicDebugType_Holder);
    ZavikBasicRuntime_DebugRegisterString("goneText$", &goneText);
    ZavikBasicRuntime_DebugRegisterInteger("badAddress%", badAddress);
    ZavikBasicRuntime_DebugRegisterInteger(NULL, &total_);
    ZavikBasicRuntime_DebugRegisterObject("noDescriptor", (void* const*)&someObject, NULL);
    ZavikBasicRuntime_DebugStatement(SOURCE, 2, 1);
    ZavikBasicRuntime_DebugUnregisterVariables(7);
    ZavikBasicRuntime_DebugPopFrame();
}

static int ZavikBasicProgram_Main(void)
{
    ZavikBasicRuntime_Initialize();
    ZavikBasicRuntime_DebugRegisterBoolean("flag", &flag_);
    ZavikBasicRuntime_DebugRegisterObject("head", (void* const*)&head, &ZavikBasicDebugType_Node);
    ZavikBasicRuntime_DebugRegisterObject("holder", (void* const*)&holder, &ZavikBasicDebugType_Holder);
    ZavikBasicRuntime_DebugRegisterObject("nothing", (void* const*)&nothing, &ZavikBasicDebugType_Node);
    ZavikBasicRuntime_DebugRegisterDouble("ratio#", &ratio_);
    ZavikBasicRuntime_DebugRegisterInteger("result%", &result_);
    ZavikBasicRuntime_DebugRegisterInteger("score%", &score_);
    ZavikBasicRuntime_DebugRegisterFloat("speed!", &speed_);
    ZavikBasicRuntime_DebugRegisterString("title$", &title_);
    ZavikBasicRuntime_DebugRegisterInteger("total%", &total_);
    ZavikBasicRuntime_DebugPushFrame();

    if (strcmp(scenario, "garbage") == 0)
        Garbage();

    ZavikBasicRuntime_DebugStatement(SOURCE, 1, 1);
    score_ = 10;
    ZavikBasicRuntime_DebugStatement(SOURCE, 2, 1);
    title_ = "say \"hi\"\nthen go";
    ZavikBasicRuntime_DebugStatement(SOURCE, 3, 1);
    flag_ = true;
    ratio_ = 0.1;
    speed_ = 1.1f;
    ZavikBasicRuntime_DebugStatement(SOURCE, 4, 1);
    head = (Node*)ZavikBasicRuntime_AllocateObject(sizeof(Node));
    head->id = 1;
    head->label = "first";
    head->alive = true;
    head->weight = 0.5f;
    head->next = (Node*)ZavikBasicRuntime_AllocateObject(sizeof(Node));
    head->next->id = 2;
    head->next->next = head;
    holder = (Holder*)ZavikBasicRuntime_AllocateObject(sizeof(Holder));
    ZavikBasicRuntime_ResizeArray((void**)&holder->items, sizeof(long long), &holder->__zavik_basic_len_items, 3, "items", SOURCE, 4, 1);
    holder->fixed[0] = 42;
    holder->name = "box";
    ZavikBasicRuntime_DebugStatement(SOURCE, 5, 1);
    if (true)
    {
        long long local_ = 0;
        ZavikBasicRuntime_DebugRegisterInteger("local%", &local_);
        ZavikBasicRuntime_DebugStatement(SOURCE, 6, 5);
        local_ = 5;
        ZavikBasicRuntime_DebugStatement(SOURCE, 6, 18);
        goto out_;
        ZavikBasicRuntime_DebugUnregisterVariables(1);
    }
out_:
    ZavikBasicRuntime_DebugStatement(SOURCE, 7, 1);
    result_ = Square(score_);
    ZavikBasicRuntime_DebugStatement(SOURCE, 8, 1);
    if (flag_)
    {
        ZavikBasicRuntime_DebugStatement(SOURCE, 8, 14);
        score_ = 1;
    }
    ZavikBasicRuntime_DebugStatement(SOURCE, 9, 1);
    for (long long i_ = 1; i_ <= 3; i_ += 1)
    {
        ZavikBasicRuntime_DebugStatement(SOURCE, 10, 5);
        total_ = total_ + i_;
    }
    /* A miscount must not reach the globals below the main frame. */
    ZavikBasicRuntime_DebugUnregisterVariables(50);
    ZavikBasicRuntime_DebugStatement(SOURCE, 11, 1);
    ZavikBasicRuntime_DebugPrint("done");

    if (strcmp(scenario, "error") == 0)
    {
        ZavikBasicRuntime_DebugStatement(SOURCE, 12, 1);
        holder->items[ZavikBasicRuntime_CheckArrayIndex(7, holder->__zavik_basic_len_items, "items", 0, SOURCE, 12, 5)] = 1;
    }
    if (strcmp(scenario, "recursion") == 0)
        result_ = Deeper(1);
    if (strcmp(scenario, "crash") == 0)
    {
        ZavikBasicRuntime_DebugStatement(SOURCE, 13, 1);
        volatile long long* volatile nowhere = (long long*)(uintptr_t)0x10;
        *nowhere = 1;
    }

    ZavikBasicRuntime_DebugPopFrame();
    ZavikBasicRuntime_Finalize();
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1)
        scenario = argv[1];
    int exitCode = ZavikBasicProgram_Main();
    ZavikBasicRuntime_Exit(exitCode);
    return exitCode;
}
