/* Starting and ending the program, and turning crash signals into runtime errors. */

/* Crash handlers run on a stack of their own, so that a stack overflow can be reported. */
static char zbrtSignalStack[64 * 1024];
static uintptr_t zbrtMainStackLow;

static const char* zbrt_CrashMessage(int signalNumber, const siginfo_t* info)
{
    switch (signalNumber)
    {
    case SIGFPE:
        if (info->si_code == FPE_INTDIV)
            return "integer division by zero";
        if (info->si_code == FPE_INTOVF)
            return "integer overflow";
        return "arithmetic error";
    case SIGSEGV:
    case SIGBUS:
    {
        uintptr_t address = (uintptr_t)info->si_addr;
        if (zbrtMainStackLow != 0 && address + (1u << 20) >= zbrtMainStackLow && address < zbrtMainStackLow + (64u << 10))
            return "stack overflow (routines nested too deeply)";
        return "invalid memory access";
    }
    case SIGILL:
        return "illegal instruction";
    case SIGABRT:
        return "the program was aborted";
    default:
        return "the program crashed";
    }
}

static void zbrt_CrashHandler(int signalNumber, siginfo_t* info, void* context)
{
    (void)context;
    const char* message = zbrt_CrashMessage(signalNumber, info);
    /* The reason first, then the debugger's stop (as for any other error). */
    zbrt_WriteErrorLine(message, ZavikBasicRuntime_position.fileName, ZavikBasicRuntime_position.lineNumber, ZavikBasicRuntime_position.columnNumber);
    zbrtErrorHook hook = zbrtState.errorHook;
    if (hook != NULL)
    {
        zbrtState.errorHook = NULL;
        hook(message, ZavikBasicRuntime_position.fileName, ZavikBasicRuntime_position.lineNumber, ZavikBasicRuntime_position.columnNumber);
    }
    /* What the program wrote to its files reaches the disk, as with any other error. */
    zbrt_FlushFilesAfterCrash();
    _exit(ZBRT_ERROR_EXIT_CODE);
}

static void zbrt_InstallCrashHandlers(void)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0)
    {
        void* stackAddress = NULL;
        size_t stackSize = 0;
        if (pthread_attr_getstack(&attributes, &stackAddress, &stackSize) == 0)
            zbrtMainStackLow = (uintptr_t)stackAddress;
        pthread_attr_destroy(&attributes);
    }

    stack_t alternateStack;
    memset(&alternateStack, 0, sizeof alternateStack);
    alternateStack.ss_sp = zbrtSignalStack;
    alternateStack.ss_size = sizeof zbrtSignalStack;
    sigaltstack(&alternateStack, NULL);

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = zbrt_CrashHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    const int signals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
    for (size_t i = 0; i < sizeof signals / sizeof signals[0]; ++i)
        sigaction(signals[i], &action, NULL);
}

void ZavikBasicRuntime_Initialize(void)
{
    if (zbrtState.initialized)
        return;
    zbrtState.initialized = true;
    /* Output reaches a pipe when the IDE runs the program: send it line by line. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    zbrt_InitializeMemory();
    zbrt_StartClock();
    zbrt_SeedRandomFromClock();
    zbrt_InstallCrashHandlers();
    /* A debugger connects at start or never: without one, generated code skips its hooks. */
    zbrt_DebugEnsureStarted();
    if (!atomic_load_explicit(&zbrtDebugPipe.connected, memory_order_relaxed))
        ZavikBasicRuntime_debugHooks = 0;
}

void ZavikBasicRuntime_Finalize(void)
{
    zbrt_RunFinalizers();
    zbrt_CloseAllFiles();
    /* Output that could not be written (a full disk) must not look like success. */
    if (fflush(stdout) != 0)
        zbrtOutputError = errno;
    if (zbrtOutputError != 0)
    {
        int error = zbrtOutputError;
        zbrtOutputError = 0;
        clearerr(stdout);
        zbrt_Fail("cannot write the program's output: %s", strerror(error));
    }
}

void ZavikBasicRuntime_Exit(int exitCode)
{
    fflush(stdout);
    exit(exitCode);
}

/* Ends the program at once from anywhere; the code is taken modulo 256, as the system
 * keeps it. */
void ZavikBasicRuntime_Terminate(long long exitCode)
{
    ZavikBasicRuntime_Finalize();
    exit((int)(exitCode & 0xFF));
}
