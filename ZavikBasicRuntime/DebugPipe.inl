/* The program's end of the debug pipe.
 *
 * When the environment names a debug pipe (ZAVIKBASIC_DEBUG_PIPE), the first debugger call
 * of the program connects to the IDE's socket, reports ready and waits briefly for the
 * first breakpoint list, so that a breakpoint on the first statement is not missed. A
 * reader thread then takes the IDE's commands: breakpoint lists at any time, continue and
 * step commands while the program is paused, the end of the session. The program's own
 * thread stops in ZavikBasicRuntime_DebugStatement at breakpoints and after steps, and on a
 * runtime error through the error hook of RuntimeState.inl; it sends the stop with the
 * variables of the globals and of the current frame and waits for the next command.
 *
 * The socket path follows the IDE's rule: a name beginning with "/" is the path itself,
 * else $TMPDIR (or /tmp) + "/zb-dbg-" + name. The IDE's socket must belong to this user.
 * Nothing here may end the program: a pipe that fails, closes or talks nonsense is given
 * up and the program runs on without the debugger. Writes never raise SIGPIPE. */

#include "ZavikBasicDebugProtocol.h"

#include "DebugFrames.inl"
#include "DebugValues.inl"

#include <poll.h>
#include <stdatomic.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>

enum
{
    ZBRT_DEBUG_STEP_NONE,
    ZBRT_DEBUG_STEP_INTO,
    ZBRT_DEBUG_STEP_OVER,
    ZBRT_DEBUG_STEP_OUT,
};

enum
{
    ZBRT_DEBUG_MAX_BREAKPOINTS = 100000,
    ZBRT_DEBUG_MAX_PATH_TEXT = 4096,
    /* How long the start waits for the IDE's first breakpoint list. */
    ZBRT_DEBUG_FIRST_BREAKPOINTS_WAIT_MS = 5000,
    /* An IDE that stops reading is given up after this long, instead of hanging the program. */
    ZBRT_DEBUG_SEND_TIMEOUT_SECONDS = 10,
};

typedef struct zbrtDebugBreakpoint
{
    int line;
    char* path;
} zbrtDebugBreakpoint;

static struct
{
    bool started;
    atomic_bool connected;
    int fd;
    int wakeFd; /* the reader thread signals the program's thread through it */
    pthread_t reader;
    bool readerRunning;

    pthread_mutex_t lock; /* guards the fields down to resumeCommand */
    zbrtDebugBreakpoint* breakpoints; /* sorted by line */
    size_t breakpointCount;
    bool breakpointsReceived;
    bool paused;
    int resumeCommand;

    atomic_size_t breakpointTotal; /* lets statements skip the lock when there are none */

    /* The program's thread only. */
    int stepMode;
    int stepDepth;
    volatile sig_atomic_t sending;
} zbrtDebugPipe = { .fd = -1, .wakeFd = -1, .lock = PTHREAD_MUTEX_INITIALIZER };

static unsigned char zbrtDebugMessage[1 << 20];
static char zbrtDebugStopPath[ZBRT_DEBUG_MAX_PATH_TEXT + 1];

#ifdef ZAVIKBASIC_RUNTIME_USE_GC
/* The message and the page copies (3 MB) hold text, numbers and copies of memory whose
 * originals stay where the program keeps them: never the one reference to runtime memory.
 * Scanning them for pointers made every collection a fifth longer with 50,000 live objects
 * (and most of the cost of one with few), and stale copies kept garbage alive. */
static void zbrt_DebugExcludeBuffersFromRoots(void)
{
    GC_exclude_static_roots(zbrtDebugMessage, zbrtDebugMessage + sizeof zbrtDebugMessage);
    GC_exclude_static_roots(zbrtDebugPageCopies, (unsigned char*)zbrtDebugPageCopies + sizeof zbrtDebugPageCopies);
    GC_exclude_static_roots(zbrtDebugPageTable, (unsigned char*)zbrtDebugPageTable + sizeof zbrtDebugPageTable);
}
#endif

static void zbrt_DebugWarn(const char* what, const char* detail)
{
    fprintf(stderr, "warning: debugger: %s%s%s\n", what, detail != NULL ? ": " : "", detail != NULL ? detail : "");
}

static void zbrt_DebugWake(void)
{
    uint64_t one = 1;
    while (write(zbrtDebugPipe.wakeFd, &one, sizeof one) < 0 && errno == EINTR)
    {
    }
}

static void zbrt_DebugDrainWake(void)
{
    uint64_t value;
    while (read(zbrtDebugPipe.wakeFd, &value, sizeof value) > 0)
    {
    }
}

/* Waits until woken or the time (-1: none) is up. */
static void zbrt_DebugWaitForWake(int milliseconds)
{
    struct pollfd wait = { zbrtDebugPipe.wakeFd, POLLIN, 0 };
    poll(&wait, 1, milliseconds);
    zbrt_DebugDrainWake();
}

/* Gives the pipe up: the program runs on without the debugger. The descriptor stays open
 * (another thread may be using it); shutting it down wakes both the reader and the IDE. */
static void zbrt_DebugDisconnect(void)
{
    pthread_mutex_lock(&zbrtDebugPipe.lock);
    atomic_store(&zbrtDebugPipe.connected, false);
    atomic_store(&zbrtDebugPipe.breakpointTotal, 0);
    pthread_mutex_unlock(&zbrtDebugPipe.lock);
    shutdown(zbrtDebugPipe.fd, SHUT_RDWR);
    zbrt_DebugWake();
}

static bool zbrt_DebugSendAll(const void* data, size_t size)
{
    const unsigned char* bytes = (const unsigned char*)data;
    while (size > 0)
    {
        ssize_t sent = send(zbrtDebugPipe.fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += sent;
        size -= (size_t)sent;
    }
    return true;
}

static bool zbrt_DebugReceive(void* data, size_t size)
{
    unsigned char* bytes = (unsigned char*)data;
    while (size > 0)
    {
        ssize_t received = recv(zbrtDebugPipe.fd, bytes, size, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return false;
        bytes += received;
        size -= (size_t)received;
    }
    return true;
}

static bool zbrt_DebugReceiveInt32(int32_t* value)
{
    unsigned char bytes[4];
    if (!zbrt_DebugReceive(bytes, 4))
        return false;
    *value = (int32_t)((uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24);
    return true;
}

static void zbrt_DebugFreeBreakpoints(zbrtDebugBreakpoint* breakpoints, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        free(breakpoints[i].path);
    free(breakpoints);
}

static int zbrt_DebugCompareBreakpoints(const void* left, const void* right)
{
    int a = ((const zbrtDebugBreakpoint*)left)->line;
    int b = ((const zbrtDebugBreakpoint*)right)->line;
    return (a > b) - (a < b);
}

/* Reads a breakpoint list and makes it the program's whole list. False when the pipe
 * ended or the list is beyond the limits. */
static bool zbrt_DebugReceiveBreakpoints(void)
{
    int32_t count;
    if (!zbrt_DebugReceiveInt32(&count))
        return false;
    if (count < 0)
        count = 0;
    if (count > ZBRT_DEBUG_MAX_BREAKPOINTS)
        return false;
    zbrtDebugBreakpoint* breakpoints = (zbrtDebugBreakpoint*)calloc((size_t)count + 1, sizeof *breakpoints);
    if (breakpoints == NULL)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t length;
        if (!zbrt_DebugReceiveInt32(&length) || length > ZBRT_DEBUG_MAX_PATH_TEXT)
        {
            zbrt_DebugFreeBreakpoints(breakpoints, (size_t)i);
            return false;
        }
        if (length < 0)
            length = 0;
        char* path = (char*)malloc((size_t)length + 1);
        if (path == NULL || !zbrt_DebugReceive(path, (size_t)length) || !zbrt_DebugReceiveInt32(&breakpoints[i].line))
        {
            free(path);
            zbrt_DebugFreeBreakpoints(breakpoints, (size_t)i);
            return false;
        }
        path[length] = '\0';
        breakpoints[i].path = path;
    }
    qsort(breakpoints, (size_t)count, sizeof *breakpoints, zbrt_DebugCompareBreakpoints);

    pthread_mutex_lock(&zbrtDebugPipe.lock);
    zbrtDebugBreakpoint* old = zbrtDebugPipe.breakpoints;
    size_t oldCount = zbrtDebugPipe.breakpointCount;
    zbrtDebugPipe.breakpoints = breakpoints;
    zbrtDebugPipe.breakpointCount = (size_t)count;
    zbrtDebugPipe.breakpointsReceived = true;
    if (atomic_load(&zbrtDebugPipe.connected))
        atomic_store(&zbrtDebugPipe.breakpointTotal, (size_t)count);
    pthread_mutex_unlock(&zbrtDebugPipe.lock);
    zbrt_DebugFreeBreakpoints(old, oldCount);
    zbrt_DebugWake();
    return true;
}

static void* zbrt_DebugReaderMain(void* unused)
{
    (void)unused;
    for (;;)
    {
        unsigned char kind;
        if (!zbrt_DebugReceive(&kind, 1))
            break;
        if (kind == ZAVIK_BASIC_DEBUG_COMMAND_SET_BREAKPOINTS)
        {
            if (!zbrt_DebugReceiveBreakpoints())
                break;
            continue;
        }
        if (kind >= ZAVIK_BASIC_DEBUG_COMMAND_CONTINUE && kind <= ZAVIK_BASIC_DEBUG_COMMAND_STEP_OUT)
        {
            /* Only a paused program takes a command; one sent while it runs is dropped. */
            pthread_mutex_lock(&zbrtDebugPipe.lock);
            if (zbrtDebugPipe.paused && zbrtDebugPipe.resumeCommand == 0)
                zbrtDebugPipe.resumeCommand = kind;
            pthread_mutex_unlock(&zbrtDebugPipe.lock);
            zbrt_DebugWake();
            continue;
        }
        /* The end of the session, or a byte that no command starts with. */
        break;
    }
    zbrt_DebugDisconnect();
    return NULL;
}

static bool zbrt_DebugSameFile(const char* left, const char* right)
{
    return left == right || (left != NULL && right != NULL && strcmp(left, right) == 0);
}

static bool zbrt_DebugIsBreakpoint(const char* fileName, int lineNumber)
{
    bool found = false;
    pthread_mutex_lock(&zbrtDebugPipe.lock);
    size_t low = 0;
    size_t high = zbrtDebugPipe.breakpointCount;
    while (low < high)
    {
        size_t middle = low + (high - low) / 2;
        if (zbrtDebugPipe.breakpoints[middle].line < lineNumber)
            low = middle + 1;
        else
            high = middle;
    }
    for (size_t i = low; i < zbrtDebugPipe.breakpointCount && zbrtDebugPipe.breakpoints[i].line == lineNumber; ++i)
    {
        if (fileName != NULL && strcmp(zbrtDebugPipe.breakpoints[i].path, fileName) == 0)
        {
            found = true;
            break;
        }
    }
    pthread_mutex_unlock(&zbrtDebugPipe.lock);
    return found;
}

static int zbrt_DebugCallDepth(void)
{
    return zbrtDebugFrames.depth + zbrtDebugFrames.lostFrames;
}

/* Reports a stop and waits for the IDE's next command (or the end of the pipe). */
static void zbrt_DebugStop(int reason, const char* fileName, int lineNumber, int columnNumber)
{
    if (!atomic_load(&zbrtDebugPipe.connected))
        return;
    pthread_mutex_lock(&zbrtDebugPipe.lock);
    zbrtDebugPipe.paused = true;
    zbrtDebugPipe.resumeCommand = 0;
    pthread_mutex_unlock(&zbrtDebugPipe.lock);
    zbrt_DebugDrainWake();

    zbrt_DebugBeginReads();
    bool cut = false;
    if (!zbrt_DebugReadText(fileName, zbrtDebugStopPath, ZBRT_DEBUG_MAX_PATH_TEXT, &cut))
        zbrtDebugStopPath[0] = '\0';
    zbrtDebugWriter writer = { zbrtDebugMessage, 0, sizeof zbrtDebugMessage, false };
    zbrt_DebugPutByte(&writer, ZAVIK_BASIC_DEBUG_MESSAGE_STOPPED);
    zbrt_DebugPutByte(&writer, (unsigned char)reason);
    zbrt_DebugPutInt32(&writer, lineNumber);
    zbrt_DebugPutInt32(&writer, columnNumber);
    zbrt_DebugPutInt32(&writer, zbrt_DebugCallDepth());
    zbrt_DebugPutString(&writer, zbrtDebugStopPath);
    zbrt_DebugWriteVariables(&writer);

    zbrtDebugPipe.sending = 1;
    bool sent = zbrt_DebugSendAll(writer.data, writer.used);
    zbrtDebugPipe.sending = 0;
    int command = 0;
    if (sent)
    {
        for (;;)
        {
            pthread_mutex_lock(&zbrtDebugPipe.lock);
            command = zbrtDebugPipe.resumeCommand;
            bool connected = atomic_load(&zbrtDebugPipe.connected);
            pthread_mutex_unlock(&zbrtDebugPipe.lock);
            if (command != 0 || !connected)
                break;
            zbrt_DebugWaitForWake(-1);
        }
    }
    else
        zbrt_DebugDisconnect();
    pthread_mutex_lock(&zbrtDebugPipe.lock);
    zbrtDebugPipe.paused = false;
    zbrtDebugPipe.resumeCommand = 0;
    pthread_mutex_unlock(&zbrtDebugPipe.lock);

    zbrtDebugPipe.stepDepth = zbrt_DebugCallDepth();
    switch (command)
    {
    case ZAVIK_BASIC_DEBUG_COMMAND_STEP_INTO:
        zbrtDebugPipe.stepMode = ZBRT_DEBUG_STEP_INTO;
        break;
    case ZAVIK_BASIC_DEBUG_COMMAND_STEP_OVER:
        zbrtDebugPipe.stepMode = ZBRT_DEBUG_STEP_OVER;
        break;
    case ZAVIK_BASIC_DEBUG_COMMAND_STEP_OUT:
        zbrtDebugPipe.stepMode = ZBRT_DEBUG_STEP_OUT;
        break;
    default:
        zbrtDebugPipe.stepMode = ZBRT_DEBUG_STEP_NONE;
        break;
    }
}

/* A runtime error under the debugger: shown as a stop with reason Error after the program
 * has written its error line and before it ends. May run in the crash signal handler. */
static void zbrt_DebugErrorHook(const char* message, const char* fileName, int lineNumber, int columnNumber)
{
    (void)message;
    if (!atomic_load(&zbrtDebugPipe.connected) || zbrtDebugPipe.sending)
        return;
    if (zbrtDebugPipe.readerRunning && pthread_equal(pthread_self(), zbrtDebugPipe.reader))
        return;
    zbrt_DebugStop(ZAVIK_BASIC_DEBUG_REASON_ERROR, fileName, lineNumber, columnNumber);
}

/* The program ends: tell the IDE and close the pipe. */
static void zbrt_DebugAtExit(void)
{
    if (!atomic_load(&zbrtDebugPipe.connected) || zbrtDebugPipe.sending)
        return;
    unsigned char end = ZAVIK_BASIC_DEBUG_MESSAGE_END;
    zbrt_DebugSendAll(&end, 1);
    zbrt_DebugDisconnect();
}

static bool zbrt_DebugSocketPath(const char* name, char* path, size_t capacity)
{
    int written;
    if (name[0] == '/')
        written = snprintf(path, capacity, "%s", name);
    else
    {
        const char* folder = getenv("TMPDIR");
        if (folder == NULL || folder[0] == '\0')
            folder = "/tmp";
        size_t length = strlen(folder);
        while (length > 0 && folder[length - 1] == '/')
            --length;
        written = snprintf(path, capacity, "%.*s/zb-dbg-%s", (int)length, folder, name);
    }
    return written > 0 && (size_t)written < capacity;
}

static void zbrt_DebugConnect(const char* name)
{
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (!zbrt_DebugSocketPath(name, address.sun_path, sizeof address.sun_path))
    {
        zbrt_DebugWarn("the debug pipe name is too long", name);
        return;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        zbrt_DebugWarn("cannot create a socket", strerror(errno));
        return;
    }
    int result;
    do
        result = connect(fd, (const struct sockaddr*)&address, sizeof address);
    while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        zbrt_DebugWarn("cannot connect to the IDE", strerror(errno));
        close(fd);
        return;
    }
    struct ucred peer;
    socklen_t peerSize = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != geteuid())
    {
        zbrt_DebugWarn("the debug pipe does not belong to this user", address.sun_path);
        close(fd);
        return;
    }
    struct timeval timeout = { ZBRT_DEBUG_SEND_TIMEOUT_SECONDS, 0 };
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
    {
        zbrt_DebugWarn("cannot create an event", strerror(errno));
        close(fd);
        return;
    }
    zbrtDebugPipe.fd = fd;
    zbrtDebugPipe.wakeFd = wakeFd;
    zbrt_DebugPrepareMemoryReads();
    atomic_store(&zbrtDebugPipe.connected, true);

    unsigned char ready = ZAVIK_BASIC_DEBUG_MESSAGE_READY;
    if (!zbrt_DebugSendAll(&ready, 1))
    {
        zbrt_DebugDisconnect();
        return;
    }

    /* The reader takes no signals: crash and stop signals stay with the program's thread. */
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    zbrtDebugPipe.readerRunning = pthread_create(&zbrtDebugPipe.reader, NULL, zbrt_DebugReaderMain, NULL) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, NULL);
    if (!zbrtDebugPipe.readerRunning)
    {
        zbrt_DebugWarn("cannot start the debugger thread", NULL);
        zbrt_DebugDisconnect();
        return;
    }
    pthread_detach(zbrtDebugPipe.reader);

    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;)
    {
        pthread_mutex_lock(&zbrtDebugPipe.lock);
        bool waiting = !zbrtDebugPipe.breakpointsReceived && atomic_load(&zbrtDebugPipe.connected);
        pthread_mutex_unlock(&zbrtDebugPipe.lock);
        if (!waiting)
            break;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long elapsed = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= ZBRT_DEBUG_FIRST_BREAKPOINTS_WAIT_MS)
            break;
        zbrt_DebugWaitForWake((int)(ZBRT_DEBUG_FIRST_BREAKPOINTS_WAIT_MS - elapsed));
    }

    zbrtState.errorHook = zbrt_DebugErrorHook;
    atexit(zbrt_DebugAtExit);
}

static void zbrt_DebugEnsureStarted(void)
{
    if (zbrtDebugPipe.started)
        return;
    zbrtDebugPipe.started = true;
    const char* name = getenv("ZAVIKBASIC_DEBUG_PIPE");
    if (name != NULL && name[0] != '\0')
        zbrt_DebugConnect(name);
}

void ZavikBasicRuntime_DebugStatement(const char* fileName, int lineNumber, int columnNumber)
{
    zbrt_NotePosition(fileName, lineNumber, columnNumber);
    zbrt_DebugEnsureStarted();
    if (!atomic_load_explicit(&zbrtDebugPipe.connected, memory_order_relaxed))
        return;

    /* Statements further right on the line the frame is already on (the body of a
     * one-line If) belong to that line's stop: a line is stopped at once per visit. A loop
     * coming back to the line starts at its first column again and stops again. */
    zbrtDebugFrame* frame = zbrt_DebugCurrentFrame();
    if (frame != NULL)
    {
        bool restOfLine = frame->lineNumber == lineNumber && frame->columnNumber < columnNumber &&
                          zbrt_DebugSameFile(frame->fileName, fileName);
        frame->fileName = fileName;
        frame->lineNumber = lineNumber;
        frame->columnNumber = columnNumber;
        if (restOfLine)
            return;
    }

    int reason = 0;
    if (atomic_load_explicit(&zbrtDebugPipe.breakpointTotal, memory_order_relaxed) > 0 &&
        zbrt_DebugIsBreakpoint(fileName, lineNumber))
        reason = ZAVIK_BASIC_DEBUG_REASON_BREAKPOINT;
    else
    {
        int depth = zbrt_DebugCallDepth();
        switch (zbrtDebugPipe.stepMode)
        {
        case ZBRT_DEBUG_STEP_INTO:
            reason = ZAVIK_BASIC_DEBUG_REASON_STEP;
            break;
        case ZBRT_DEBUG_STEP_OVER:
            reason = depth <= zbrtDebugPipe.stepDepth ? ZAVIK_BASIC_DEBUG_REASON_STEP : 0;
            break;
        case ZBRT_DEBUG_STEP_OUT:
            reason = depth < zbrtDebugPipe.stepDepth ? ZAVIK_BASIC_DEBUG_REASON_STEP : 0;
            break;
        default:
            break;
        }
    }
    if (reason != 0)
    {
        zbrtDebugPipe.stepMode = ZBRT_DEBUG_STEP_NONE;
        zbrt_DebugStop(reason, fileName, lineNumber, columnNumber);
    }
}

#ifdef ZAVIKBASIC_RUNTIME_TEST_HOOKS
#include "DebugTestHooks.h"

size_t ZavikBasicRuntimeTest_DebugWriteVariables(unsigned char* buffer, size_t capacity)
{
    if (zbrtDebugReadMode == ZBRT_DEBUG_READ_UNTESTED)
        zbrt_DebugPrepareMemoryReads();
    zbrt_DebugBeginReads();
    zbrtDebugWriter writer = { buffer, 0, capacity, false };
    zbrt_DebugWriteVariables(&writer);
    return writer.used;
}
#endif
