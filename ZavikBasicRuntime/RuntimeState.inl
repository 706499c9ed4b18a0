/* Internal state that every part of the runtime shares: the last source position the
 * program reached, the way runtime errors end the program, and the memory allocator.
 *
 * Included once by ZavikBasicRuntime.Linux.c, before every other part. Internal names
 * start with zbrt_ (functions) or zbrt (data); everything here is static but the two globals
 * that generated code writes and reads inline (see the header's fast paths).
 *
 * For the debugger part:
 *   - ZavikBasicRuntime_DebugStatement calls zbrt_NotePosition(fileName, line, column).
 *   - While a debug session is open, it points zbrtState.errorHook at a function that
 *     reports a stop with reason Error; zbrt_Fail calls it after printing the error line
 *     and before exiting. The hook may be called from a signal handler (crash signals), so it
 *     should not allocate or take locks that the interrupted code may hold.
 *   - Threads of its own must not keep the only reference to collector memory: only the
 *     main thread's stack and the program's data are scanned by the collector.
 *
 * For every part that holds resources (windows, audio, connections): zbrt_OnFinalize(f)
 * has f called when the program ends normally or by Terminate, latest registration first.
 */

#ifdef ZAVIKBASIC_RUNTIME_USE_GC
#include <gc.h>
#endif

typedef void (*zbrtErrorHook)(const char* message, const char* fileName, int lineNumber, int columnNumber);

/* The last statement's position (file null before the first): generated code points at its
 * statements' records, ZavikBasicRuntime_DebugStatement at the one noted here. */
static ZavikBasicRuntimePosition zbrtNotedPosition;
const ZavikBasicRuntimePosition* ZavikBasicRuntime_statementPosition = &zbrtNotedPosition;
/* Set until ZavikBasicRuntime_Initialize finds no debugger: statements, frames and
 * variables reach the debugger's hooks while it is set. */
int ZavikBasicRuntime_debugHooks = 1;

typedef struct zbrtRuntimeState
{
    /* Set while a debugger wants to see runtime errors before the program ends. */
    volatile zbrtErrorHook errorHook;
    bool initialized;
    bool memoryReady;
} zbrtRuntimeState;

static zbrtRuntimeState zbrtState;

/* Exit code of a program stopped by a runtime error or a crash signal. */
enum { ZBRT_ERROR_EXIT_CODE = 1 };

__attribute__((unused)) static void zbrt_NotePosition(const char* fileName, int lineNumber, int columnNumber)
{
    zbrtNotedPosition.fileName = fileName;
    zbrtNotedPosition.lineNumber = lineNumber;
    zbrtNotedPosition.columnNumber = columnNumber;
    ZavikBasicRuntime_statementPosition = &zbrtNotedPosition;
}

/* Writes "file:line:column: runtime error: message" (or "runtime error: message" without a
 * position) as one line on standard error. Uses only a stack buffer and write(2), so the
 * crash handler can use it too. */
static const char* zbrt_FormatPositive(int value, char buffer[16])
{
    char* cursor = buffer + 15;
    *cursor = '\0';
    do
    {
        *--cursor = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0 && cursor > buffer);
    return cursor;
}

static void zbrt_WriteErrorLine(const char* message, const char* fileName, int lineNumber, int columnNumber)
{
    char line[2048];
    char number[16];
    size_t used = 0;
#define ZBRT_APPEND(text)                                                              \
    do                                                                                 \
    {                                                                                  \
        const char* zbrtText_ = (text);                                                \
        while (*zbrtText_ != '\0' && used < sizeof line - 2)                           \
            line[used++] = *zbrtText_++;                                               \
    } while (0)
    if (fileName != NULL && fileName[0] != '\0' && lineNumber > 0)
    {
        ZBRT_APPEND(fileName);
        ZBRT_APPEND(":");
        ZBRT_APPEND(zbrt_FormatPositive(lineNumber, number));
        ZBRT_APPEND(":");
        ZBRT_APPEND(zbrt_FormatPositive(columnNumber > 0 ? columnNumber : 1, number));
        ZBRT_APPEND(": ");
    }
    ZBRT_APPEND("runtime error: ");
    ZBRT_APPEND(message != NULL ? message : "unknown error");
#undef ZBRT_APPEND
    line[used++] = '\n';
    size_t written = 0;
    while (written < used)
    {
        ssize_t count = write(STDERR_FILENO, line + written, used - written);
        if (count <= 0)
        {
            if (count < 0 && errno == EINTR)
                continue;
            break;
        }
        written += (size_t)count;
    }
}

/* Ends the program with a runtime error at the given position, or at the last statement's
 * position when fileName is null. */
static _Noreturn void zbrt_FailAtV(const char* fileName, int lineNumber, int columnNumber, const char* format, va_list arguments)
{
    char message[1024];
    vsnprintf(message, sizeof message, format, arguments);
    if (fileName == NULL || fileName[0] == '\0' || lineNumber <= 0)
    {
        fileName = ZavikBasicRuntime_position.fileName;
        lineNumber = ZavikBasicRuntime_position.lineNumber;
        columnNumber = ZavikBasicRuntime_position.columnNumber;
    }
    /* The reason is written before the debugger's stop, so that the IDE shows why it stopped. */
    fflush(stdout);
    zbrt_WriteErrorLine(message, fileName, lineNumber, columnNumber);
    zbrtErrorHook hook = zbrtState.errorHook;
    if (hook != NULL)
    {
        zbrtState.errorHook = NULL;
        hook(message, fileName, lineNumber, columnNumber);
    }
    exit(ZBRT_ERROR_EXIT_CODE);
}

static _Noreturn void zbrt_FailAt(const char* fileName, int lineNumber, int columnNumber, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
static _Noreturn void zbrt_FailAt(const char* fileName, int lineNumber, int columnNumber, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    zbrt_FailAtV(fileName, lineNumber, columnNumber, format, arguments);
}

static _Noreturn void zbrt_Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
static _Noreturn void zbrt_Fail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    zbrt_FailAtV(NULL, 0, 0, format, arguments);
}

/* ---- Releasing resources at the end ------------------------------------------------- */

enum { ZBRT_MAX_FINALIZERS = 32 };
static void (*zbrtFinalizers[ZBRT_MAX_FINALIZERS])(void);
static int zbrtFinalizerCount;

__attribute__((unused)) static void zbrt_OnFinalize(void (*release)(void))
{
    for (int i = 0; i < zbrtFinalizerCount; ++i)
        if (zbrtFinalizers[i] == release)
            return;
    if (zbrtFinalizerCount < ZBRT_MAX_FINALIZERS)
        zbrtFinalizers[zbrtFinalizerCount++] = release;
}

static void zbrt_RunFinalizers(void)
{
    while (zbrtFinalizerCount > 0)
    {
        void (*release)(void) = zbrtFinalizers[--zbrtFinalizerCount];
        release();
    }
}

/* ---- Memory ------------------------------------------------------------------------
 * Objects, arrays, strings and loaded maps come from here. With the collector, memory the
 * program can no longer reach is reclaimed, which is what makes strings (never released
 * by generated code) safe to build in a loop. */

#ifdef ZAVIKBASIC_RUNTIME_USE_GC
/* The collector's roots are the main thread's stack and the data of the module that holds
 * the runtime (the program itself, which links the library statically). The shared
 * libraries' data is left out: scanning it made every collection cost about 10 ms however
 * small the heap, and they never hold the only reference to runtime memory (what they keep
 * lives in malloc memory, which is not scanned either). */
static int GC_CALLBACK zbrt_IsRootSegment(const char* moduleName, void* start, size_t size)
{
    const char* runtimeData = (const char*)&zbrtState;
    bool holdsRuntime = runtimeData >= (const char*)start && runtimeData < (const char*)start + size;
    return holdsRuntime || moduleName == NULL || moduleName[0] == '\0';
}
#endif

#ifdef ZAVIKBASIC_RUNTIME_USE_GC
static void zbrt_DebugExcludeBuffersFromRoots(void); /* DebugPipe.inl: the buffers are its own */
#endif

static void zbrt_InitializeMemory(void)
{
    if (zbrtState.memoryReady)
        return;
    zbrtState.memoryReady = true;
#ifdef ZAVIKBASIC_RUNTIME_USE_GC
    GC_register_has_static_roots_callback(zbrt_IsRootSegment);
    /* No collection at start-up: the heap is empty then, and it doubled the peak memory. */
    GC_set_dont_precollect(1);
    /* The collector's own warnings (out of memory, large blocks) are not for users: a
     * failed allocation is reported by our own error. */
    GC_set_warn_proc(GC_ignore_warn_proc);
    GC_INIT();
    zbrt_DebugExcludeBuffersFromRoots();
#endif
}

/* Zeroed memory that may hold pointers to other runtime memory. */
static void* zbrt_Allocate(size_t size)
{
    if (size == 0)
        size = 1;
#ifdef ZAVIKBASIC_RUNTIME_USE_GC
    zbrt_InitializeMemory();
    void* block = GC_MALLOC(size);
#else
    void* block = calloc(1, size);
#endif
    if (block == NULL)
        zbrt_Fail("out of memory (%zu bytes requested)", size);
    return block;
}

/* Memory for text and numbers only (never scanned for pointers); not zeroed. */
static void* zbrt_AllocateData(size_t size)
{
    if (size == 0)
        size = 1;
#ifdef ZAVIKBASIC_RUNTIME_USE_GC
    zbrt_InitializeMemory();
    void* block = GC_MALLOC_ATOMIC(size);
#else
    void* block = malloc(size);
#endif
    if (block == NULL)
        zbrt_Fail("out of memory (%zu bytes requested)", size);
    return block;
}

/* Gives back memory that nothing else can refer to (private buffers only). */
__attribute__((unused)) static void zbrt_Release(void* block)
{
    if (block == NULL)
        return;
#ifdef ZAVIKBASIC_RUNTIME_USE_GC
    GC_FREE(block);
#else
    free(block);
#endif
}

/* Drops memory that the program may still reach through another reference. With the
 * collector it stays until unreachable, so a stale reference never sees reused memory. */
static void zbrt_Abandon(void* block)
{
#ifdef ZAVIKBASIC_RUNTIME_USE_GC
    (void)block;
#else
    free(block);
#endif
}

/* A new string holding the given bytes. */
static char* zbrt_CopyText(const char* text, size_t length)
{
    char* copy = (char*)zbrt_AllocateData(length + 1);
    if (length > 0)
        memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

static const char* zbrt_Text(const char* text)
{
    /* A String variable that was never assigned holds a null pointer: it reads as "". */
    return text != NULL ? text : "";
}
