/* Debugger frames and variable registrations.
 *
 * The generated program registers the address of every scalar variable it declares, pushes
 * a frame around every routine call and the main program, and unregisters a block's
 * variables when the block is left. A Goto or Return out of a block skips that block's
 * unregistration, so a frame can hold stale registrations whose storage has gone out of
 * scope (they are read defensively, see DebugValues.inl); popping the frame discards them
 * all, and an unregistration never reaches below its frame.
 *
 * Registrations made before the first push are the globals (frame 0); they stay.
 * All of this runs on the program's thread only. Memory comes from malloc, never from the
 * collector: the tables hold no references that the program needs. */

typedef struct zbrtDebugVariable
{
    const char* name;
    const void* address;
    ZavikBasicDebugValueType type;
    const ZavikBasicDebugTypeDescriptor* descriptor; /* objects only */
} zbrtDebugVariable;

typedef struct zbrtDebugFrame
{
    size_t base; /* index of the frame's first registration */
    /* Where the frame last reported a statement, to tell a new line from the rest of one. */
    const char* fileName;
    int lineNumber;
    int columnNumber;
} zbrtDebugFrame;

static struct
{
    zbrtDebugVariable* variables;
    size_t count;
    size_t capacity;
    /* frames[0] is the globals' frame; frames[depth] the current one. */
    zbrtDebugFrame* frames;
    int depth;
    int frameCapacity;
    /* Pushes that found no memory: their pops are absorbed here, so the rest stays paired. */
    int lostFrames;
} zbrtDebugFrames;

static void zbrt_DebugEnsureStarted(void);

static bool zbrt_DebugEnsureFrameCapacity(int needed)
{
    if (needed < zbrtDebugFrames.frameCapacity)
        return true;
    int capacity = zbrtDebugFrames.frameCapacity > 0 ? zbrtDebugFrames.frameCapacity * 2 : 64;
    while (capacity <= needed)
        capacity *= 2;
    zbrtDebugFrame* frames = (zbrtDebugFrame*)realloc(zbrtDebugFrames.frames, (size_t)capacity * sizeof *frames);
    if (frames == NULL)
        return false;
    if (zbrtDebugFrames.frames == NULL)
        memset(&frames[0], 0, sizeof frames[0]);
    zbrtDebugFrames.frames = frames;
    zbrtDebugFrames.frameCapacity = capacity;
    return true;
}

static zbrtDebugFrame* zbrt_DebugCurrentFrame(void)
{
    if (!zbrt_DebugEnsureFrameCapacity(0))
        return NULL;
    return &zbrtDebugFrames.frames[zbrtDebugFrames.depth];
}

/* Index of the current frame's first registration (the globals have none below them). */
static size_t zbrt_DebugFrameBase(void)
{
    return zbrtDebugFrames.frames != NULL ? zbrtDebugFrames.frames[zbrtDebugFrames.depth].base : 0;
}

static void zbrt_DebugRegister(const char* name, const void* address, ZavikBasicDebugValueType type,
                               const ZavikBasicDebugTypeDescriptor* descriptor)
{
    zbrt_DebugEnsureStarted();
    if (zbrtDebugFrames.lostFrames > 0 || !zbrt_DebugEnsureFrameCapacity(0))
        return;
    /* The same storage registered again in this frame (a declaration run again after a
     * Goto, or a slot the compiler reused for a later block) replaces the old entry, so a
     * loop through a declaration never makes the table grow. Moving it to the end keeps
     * the count of the block's unregistration right. */
    size_t base = zbrt_DebugFrameBase();
    for (size_t i = zbrtDebugFrames.count; i > base; --i)
    {
        if (zbrtDebugFrames.variables[i - 1].address == address && address != NULL)
        {
            memmove(&zbrtDebugFrames.variables[i - 1], &zbrtDebugFrames.variables[i],
                    (zbrtDebugFrames.count - i) * sizeof(zbrtDebugVariable));
            --zbrtDebugFrames.count;
            break;
        }
    }
    if (zbrtDebugFrames.count == zbrtDebugFrames.capacity)
    {
        size_t capacity = zbrtDebugFrames.capacity > 0 ? zbrtDebugFrames.capacity * 2 : 256;
        zbrtDebugVariable* variables = (zbrtDebugVariable*)realloc(zbrtDebugFrames.variables, capacity * sizeof *variables);
        if (variables == NULL)
            return;
        zbrtDebugFrames.variables = variables;
        zbrtDebugFrames.capacity = capacity;
    }
    zbrtDebugVariable* variable = &zbrtDebugFrames.variables[zbrtDebugFrames.count++];
    variable->name = name;
    variable->address = address;
    variable->type = type;
    variable->descriptor = descriptor;
}

void ZavikBasicRuntime_DebugPushFrame(void)
{
    zbrt_DebugEnsureStarted();
    if (zbrtDebugFrames.lostFrames > 0 || !zbrt_DebugEnsureFrameCapacity(zbrtDebugFrames.depth + 1))
    {
        ++zbrtDebugFrames.lostFrames;
        return;
    }
    zbrtDebugFrame* frame = &zbrtDebugFrames.frames[++zbrtDebugFrames.depth];
    frame->base = zbrtDebugFrames.count;
    frame->fileName = NULL;
    frame->lineNumber = 0;
    frame->columnNumber = 0;
}

void ZavikBasicRuntime_DebugPopFrame(void)
{
    if (zbrtDebugFrames.lostFrames > 0)
    {
        --zbrtDebugFrames.lostFrames;
        return;
    }
    if (zbrtDebugFrames.depth == 0)
        return;
    /* Whatever the frame still holds goes with it, stale registrations included. */
    zbrtDebugFrames.count = zbrtDebugFrames.frames[zbrtDebugFrames.depth].base;
    --zbrtDebugFrames.depth;
}

void ZavikBasicRuntime_DebugRegisterBoolean(const char* name, const bool* valuePointer)
{
    zbrt_DebugRegister(name, valuePointer, ZAVIK_BASIC_DEBUG_VALUE_BOOLEAN, NULL);
}

void ZavikBasicRuntime_DebugRegisterDouble(const char* name, const double* valuePointer)
{
    zbrt_DebugRegister(name, valuePointer, ZAVIK_BASIC_DEBUG_VALUE_DOUBLE, NULL);
}

void ZavikBasicRuntime_DebugRegisterFloat(const char* name, const float* valuePointer)
{
    zbrt_DebugRegister(name, valuePointer, ZAVIK_BASIC_DEBUG_VALUE_FLOAT, NULL);
}

void ZavikBasicRuntime_DebugRegisterInteger(const char* name, const long long* valuePointer)
{
    zbrt_DebugRegister(name, valuePointer, ZAVIK_BASIC_DEBUG_VALUE_INTEGER, NULL);
}

void ZavikBasicRuntime_DebugRegisterObject(const char* name, void* const* valuePointer, const ZavikBasicDebugTypeDescriptor* typeDescriptor)
{
    zbrt_DebugRegister(name, valuePointer, ZAVIK_BASIC_DEBUG_VALUE_OBJECT, typeDescriptor);
}

void ZavikBasicRuntime_DebugRegisterString(const char* name, const char* const* valuePointer)
{
    zbrt_DebugRegister(name, valuePointer, ZAVIK_BASIC_DEBUG_VALUE_STRING, NULL);
}

void ZavikBasicRuntime_DebugUnregisterVariables(int count)
{
    if (count <= 0 || zbrtDebugFrames.lostFrames > 0 || zbrtDebugFrames.depth == 0)
        return;
    size_t base = zbrt_DebugFrameBase();
    size_t available = zbrtDebugFrames.count - base;
    zbrtDebugFrames.count -= (size_t)count < available ? (size_t)count : available;
}
