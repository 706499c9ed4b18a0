/* Reading registered variables for the debugger, and the display text of their values.
 *
 * Registered addresses are not trusted: a registration left behind by a Goto points at
 * storage that may now hold something else, an object may have been freed, and a record's
 * array field holds a pointer or inline elements where its descriptor names an element
 * type. Every read of program memory therefore goes through zbrt_DebugReadMemory, which
 * asks the kernel to copy the bytes and reports failure instead of faulting. Objects are
 * followed to a bounded depth and never into an object already on the path (cycles).
 *
 * Nothing here allocates or locks: a stop with reason Error may be reported from the
 * crash signal handler. */

#include <sys/uio.h>

enum
{
    ZBRT_DEBUG_MAX_NAME_BYTES = 256,   /* a variable's or field's name */
    ZBRT_DEBUG_MAX_PATH_BYTES = 512,   /* a dotted member path */
    ZBRT_DEBUG_MAX_TEXT_BYTES = 1000,  /* a String value shown before it is cut off */
    ZBRT_DEBUG_MAX_OBJECT_DEPTH = 64,  /* objects inside objects, as deep as the IDE shows them */
    ZBRT_DEBUG_MAX_FIELDS = 1024,      /* fields of one record type */
    ZBRT_DEBUG_MAX_VARIABLES = 4096,   /* variables and members in one stop */
};

/* How program memory is read: process_vm_readv on this process, or, where that is not
 * allowed, a pipe that the kernel copies the bytes into (write(2) fails with EFAULT on
 * memory that is not mapped). */
enum
{
    ZBRT_DEBUG_READ_UNTESTED,
    ZBRT_DEBUG_READ_VM,
    ZBRT_DEBUG_READ_PIPE,
    ZBRT_DEBUG_READ_NONE
};

static int zbrtDebugReadMode = ZBRT_DEBUG_READ_UNTESTED;
static pid_t zbrtDebugPid;
static int zbrtDebugProbe[2] = { -1, -1 };

static bool zbrt_DebugReadByVm(const void* address, void* out, size_t size)
{
    struct iovec local = { out, size };
    struct iovec remote = { (void*)(uintptr_t)address, size };
    return process_vm_readv(zbrtDebugPid, &local, 1, &remote, 1, 0) == (ssize_t)size;
}

static bool zbrt_DebugReadByPipe(const void* address, void* out, size_t size)
{
    while (size > 0)
    {
        size_t chunk = size < 4096 ? size : 4096;
        if (write(zbrtDebugProbe[1], address, chunk) != (ssize_t)chunk)
        {
            /* Drain whatever a partial write left, so the pipe starts empty next time. */
            char sink[4096];
            while (read(zbrtDebugProbe[0], sink, sizeof sink) > 0)
            {
            }
            return false;
        }
        if (read(zbrtDebugProbe[0], out, chunk) != (ssize_t)chunk)
            return false;
        address = (const char*)address + chunk;
        out = (char*)out + chunk;
        size -= chunk;
    }
    return true;
}

/* Chooses the way of reading; called once when the debugger connects. */
static void zbrt_DebugPrepareMemoryReads(void)
{
    zbrtDebugPid = getpid();
    long long known = 0x5A42;
    long long copy = 0;
    if (zbrt_DebugReadByVm(&known, &copy, sizeof copy) && copy == known)
    {
        zbrtDebugReadMode = ZBRT_DEBUG_READ_VM;
        return;
    }
    if (pipe2(zbrtDebugProbe, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        zbrtDebugReadMode = ZBRT_DEBUG_READ_PIPE;
        return;
    }
    zbrtDebugReadMode = ZBRT_DEBUG_READ_NONE;
}

/* Copies size bytes through the kernel; false when any of them cannot be read. */
static bool zbrt_DebugReadThroughKernel(const void* address, void* out, size_t size)
{
    switch (zbrtDebugReadMode)
    {
    case ZBRT_DEBUG_READ_VM:
        return zbrt_DebugReadByVm(address, out, size);
    case ZBRT_DEBUG_READ_PIPE:
        return zbrt_DebugReadByPipe(address, out, size);
    default:
        return false;
    }
}

/* ---- Page snapshots ---------------------------------------------------------------------
 *
 * One stop reads thousands of small values that share a few pages (the globals, the stack,
 * the names, the collector's blocks). Each page is copied through the kernel once per stop
 * and the values are taken from the copy, so a stop costs a system call per page rather
 * than several per variable. The program is paused while a stop reads, so the copies stay
 * true for the stop; zbrt_DebugBeginReads forgets them before the next one. A page that
 * cannot be read is remembered as such. Readability is a property of whole pages, so a
 * value is readable exactly when all of its pages are. */

enum
{
    ZBRT_DEBUG_PAGE_BYTES = 4096,
    ZBRT_DEBUG_CACHED_PAGES = 512,   /* 2 MB of copies; when full, the cache starts over */
    ZBRT_DEBUG_PAGE_SLOTS = 2048,    /* open-addressed table of page addresses, power of 2 */
};

typedef struct zbrtDebugPageSlot
{
    uintptr_t page; /* 0: empty */
    int copy;       /* index into zbrtDebugPageCopies, -1: unreadable */
} zbrtDebugPageSlot;

static unsigned char zbrtDebugPageCopies[ZBRT_DEBUG_CACHED_PAGES][ZBRT_DEBUG_PAGE_BYTES];
static zbrtDebugPageSlot zbrtDebugPageTable[ZBRT_DEBUG_PAGE_SLOTS];
static int zbrtDebugPagesCopied;
static int zbrtDebugPagesKnown;

static void zbrt_DebugBeginReads(void)
{
    memset(zbrtDebugPageTable, 0, sizeof zbrtDebugPageTable);
    zbrtDebugPagesCopied = 0;
    zbrtDebugPagesKnown = 0;
}

/* The copy of the page at that address, or NULL when the page cannot be read. */
static const unsigned char* zbrt_DebugPage(uintptr_t page)
{
    size_t index = (size_t)((page / ZBRT_DEBUG_PAGE_BYTES) * 0x9E3779B97F4A7C15ull >> 20) & (ZBRT_DEBUG_PAGE_SLOTS - 1);
    while (zbrtDebugPageTable[index].page != 0)
    {
        if (zbrtDebugPageTable[index].page == page)
        {
            int copy = zbrtDebugPageTable[index].copy;
            return copy < 0 ? NULL : zbrtDebugPageCopies[copy];
        }
        index = (index + 1) & (ZBRT_DEBUG_PAGE_SLOTS - 1);
    }
    if (zbrtDebugPagesCopied == ZBRT_DEBUG_CACHED_PAGES || zbrtDebugPagesKnown == ZBRT_DEBUG_PAGE_SLOTS / 2)
    {
        /* Full: start over. Nothing handed out earlier is still in use (callers copy out). */
        zbrt_DebugBeginReads();
        return zbrt_DebugPage(page);
    }
    int copy = zbrtDebugPagesCopied;
    if (zbrt_DebugReadThroughKernel((const void*)page, zbrtDebugPageCopies[copy], ZBRT_DEBUG_PAGE_BYTES))
        ++zbrtDebugPagesCopied;
    else
        copy = -1;
    zbrtDebugPageTable[index].page = page;
    zbrtDebugPageTable[index].copy = copy;
    ++zbrtDebugPagesKnown;
    return copy < 0 ? NULL : zbrtDebugPageCopies[copy];
}

/* Copies size bytes from program memory; false when any of them cannot be read. */
static bool zbrt_DebugReadMemory(const void* address, void* out, size_t size)
{
    if (size == 0)
        return true;
    uintptr_t start = (uintptr_t)address;
    if (start < ZBRT_DEBUG_PAGE_BYTES || start + size < start)
        return false;
    if (zbrtDebugReadMode == ZBRT_DEBUG_READ_UNTESTED || zbrtDebugReadMode == ZBRT_DEBUG_READ_NONE)
        return false;
    unsigned char* target = (unsigned char*)out;
    while (size > 0)
    {
        uintptr_t page = start & ~(uintptr_t)(ZBRT_DEBUG_PAGE_BYTES - 1);
        size_t offset = (size_t)(start - page);
        size_t chunk = ZBRT_DEBUG_PAGE_BYTES - offset < size ? ZBRT_DEBUG_PAGE_BYTES - offset : size;
        const unsigned char* copy = zbrt_DebugPage(page);
        if (copy == NULL)
            return false;
        memcpy(target, copy + offset, chunk);
        target += chunk;
        start += chunk;
        size -= chunk;
    }
    return true;
}

/* Reads a NUL-terminated text of at most limit bytes into out (NUL-terminated, out holds
 * limit + 1 bytes). Returns false when the text cannot be read at all; *cut tells that it
 * went on beyond the limit (or into memory that cannot be read). */
static bool zbrt_DebugReadText(const char* text, char* out, size_t limit, bool* cut)
{
    size_t used = 0;
    *cut = false;
    out[0] = '\0';
    if (text == NULL)
        return false;
    while (used < limit)
    {
        /* Never cross a page in one read: a readable prefix must not fail with its tail. */
        uintptr_t here = (uintptr_t)(text + used);
        size_t toPageEnd = 4096 - (size_t)(here & 4095);
        size_t chunk = limit - used < toPageEnd ? limit - used : toPageEnd;
        if (!zbrt_DebugReadMemory(text + used, out + used, chunk))
        {
            out[used] = '\0';
            *cut = used > 0;
            return used > 0;
        }
        const char* end = (const char*)memchr(out + used, '\0', chunk);
        if (end != NULL)
            return true;
        used += chunk;
    }
    out[limit] = '\0';
    *cut = true;
    return true;
}

/* ---- Display text ----------------------------------------------------------------- */

static size_t zbrt_DebugFormatInteger(long long value, char* out)
{
    char digits[24];
    size_t count = 0;
    unsigned long long magnitude = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
    do
    {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    size_t used = 0;
    if (value < 0)
        out[used++] = '-';
    while (count > 0)
        out[used++] = digits[--count];
    out[used] = '\0';
    return used;
}

/* Writes the number with precision + 1 significant digits (d.ddde+xx) into scientific
 * (64 bytes); true when they read back as the same number. */
static bool zbrt_DebugDigitsReadBack(double magnitude, bool isFloat, int precision, char* scientific)
{
    snprintf(scientific, 64, "%.*e", precision, magnitude);
    return isFloat ? strtof(scientific, NULL) == (float)magnitude : strtod(scientific, NULL) == magnitude;
}

/* The shortest digits that read back as the same number (as a Float when isFloat), laid
 * out as Str lays out a Double: plain up to 15 integer digits and down to 0.001, else
 * d.dddE+xx. out holds at least 48 bytes. */
static void zbrt_DebugFormatReal(double value, bool isFloat, char* out)
{
    if (isnan(value))
    {
        strcpy(out, "NaN");
        return;
    }
    if (isinf(value))
    {
        strcpy(out, value > 0 ? "Infinity" : "-Infinity");
        return;
    }
    if (value == 0)
    {
        strcpy(out, "0");
        return;
    }
    char scientific[64];
    double magnitude = fabs(value);
    /* More digits are never further from the value, so once 15 digits do not read back,
     * fewer do not either: the search starts at 15 (most computed values need 16 or 17).
     * A power of two reads back from a number below it more loosely than from one above,
     * so it is searched from the start. */
    int mantissaExponent;
    int firstPrecision = 0;
    if (frexp(magnitude, &mantissaExponent) != 0.5 && !zbrt_DebugDigitsReadBack(magnitude, isFloat, 14, scientific))
        firstPrecision = 15;
    for (int precision = firstPrecision; precision <= 17; ++precision)
        if (zbrt_DebugDigitsReadBack(magnitude, isFloat, precision, scientific))
            break;
    char digits[32];
    int digitCount = 0;
    const char* cursor = scientific;
    for (; *cursor != 'e' && *cursor != '\0' && digitCount < 30; ++cursor)
        if (*cursor >= '0' && *cursor <= '9')
            digits[digitCount++] = *cursor;
    while (digitCount > 1 && digits[digitCount - 1] == '0')
        --digitCount;
    int exponent = *cursor == 'e' ? atoi(cursor + 1) : 0;
    int point = exponent + 1;

    int used = 0;
    if (value < 0)
        out[used++] = '-';
    int limit = digitCount > 15 ? digitCount : 15;
    if (point > limit || point < -3)
    {
        out[used++] = digits[0];
        if (digitCount > 1)
        {
            out[used++] = '.';
            for (int i = 1; i < digitCount; ++i)
                out[used++] = digits[i];
        }
        out[used++] = 'E';
        out[used++] = exponent < 0 ? '-' : '+';
        int shown = abs(exponent);
        if (shown < 10)
            out[used++] = '0';
        used += (int)zbrt_DebugFormatInteger(shown, out + used);
    }
    else if (point <= 0)
    {
        out[used++] = '0';
        out[used++] = '.';
        for (int i = 0; i < -point; ++i)
            out[used++] = '0';
        for (int i = 0; i < digitCount; ++i)
            out[used++] = digits[i];
    }
    else
    {
        for (int i = 0; i < point || i < digitCount; ++i)
        {
            if (i == point)
                out[used++] = '.';
            out[used++] = i < digitCount ? digits[i] : '0';
        }
    }
    out[used] = '\0';
}

/* A String value in double quotes; line breaks and tabs as \n, \r, \t, other control
 * characters as '?'. A text cut off ends in "..." after the closing quote. */
static size_t zbrt_DebugQuoteText(const char* text, bool cut, char* out, size_t capacity)
{
    size_t used = 0;
    out[used++] = '"';
    size_t length = strlen(text);
    if (cut)
    {
        /* Do not end inside a UTF-8 sequence. */
        while (length > 0 && ((unsigned char)text[length - 1] & 0xC0) == 0x80)
            --length;
        if (length > 0 && ((unsigned char)text[length - 1] & 0xC0) == 0xC0)
            --length;
    }
    for (size_t i = 0; i < length && used + 6 < capacity; ++i)
    {
        unsigned char c = (unsigned char)text[i];
        if (c == '\n' || c == '\r' || c == '\t')
        {
            out[used++] = '\\';
            out[used++] = c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
        }
        else if (c < 0x20 || c == 0x7F)
            out[used++] = '?';
        else
            out[used++] = (char)c;
    }
    out[used++] = '"';
    if (cut)
    {
        memcpy(out + used, "...", 3);
        used += 3;
    }
    out[used] = '\0';
    return used;
}

/* ---- The variables of a stop --------------------------------------------------------- */

typedef struct zbrtDebugWriter
{
    unsigned char* data;
    size_t used;
    size_t capacity;
    bool full;
} zbrtDebugWriter;

static void zbrt_DebugPutBytes(zbrtDebugWriter* writer, const void* bytes, size_t count)
{
    if (writer->full || count > writer->capacity - writer->used)
    {
        writer->full = true;
        return;
    }
    memcpy(writer->data + writer->used, bytes, count);
    writer->used += count;
}

static void zbrt_DebugPutByte(zbrtDebugWriter* writer, unsigned char value)
{
    zbrt_DebugPutBytes(writer, &value, 1);
}

static void zbrt_DebugPutInt32(zbrtDebugWriter* writer, int32_t value)
{
    uint32_t bits = (uint32_t)value;
    unsigned char bytes[4] = { (unsigned char)bits, (unsigned char)(bits >> 8), (unsigned char)(bits >> 16), (unsigned char)(bits >> 24) };
    zbrt_DebugPutBytes(writer, bytes, 4);
}

static void zbrt_DebugPutString(zbrtDebugWriter* writer, const char* text)
{
    size_t length = text != NULL ? strlen(text) : 0;
    zbrt_DebugPutInt32(writer, (int32_t)length);
    zbrt_DebugPutBytes(writer, text, length);
}

typedef struct zbrtDebugCollector
{
    zbrtDebugWriter* writer;
    int32_t count;
    /* Objects on the path from the registered variable down to the current member. */
    const void* path[ZBRT_DEBUG_MAX_OBJECT_DEPTH + 1];
    int pathDepth;
} zbrtDebugCollector;

/* The dotted name of the value being added. One buffer for every level (members append
 * to it and cut it back), so a deep object costs little stack: a stop may run on the
 * crash handler's small stack. */
static char zbrtDebugName[ZBRT_DEBUG_MAX_PATH_BYTES];
static size_t zbrtDebugNameLength;
static char zbrtDebugFieldName[ZBRT_DEBUG_MAX_NAME_BYTES + 1];

/* Adds one name and value pair, or nothing when it does not fit (the message stays whole). */
static bool zbrt_DebugAddPair(zbrtDebugCollector* collector, const char* value)
{
    if (collector->count >= ZBRT_DEBUG_MAX_VARIABLES || collector->writer->full)
        return false;
    size_t mark = collector->writer->used;
    zbrt_DebugPutString(collector->writer, zbrtDebugName);
    zbrt_DebugPutString(collector->writer, value);
    if (collector->writer->full)
    {
        collector->writer->used = mark;
        return false;
    }
    ++collector->count;
    return true;
}

static void zbrt_DebugAddValue(zbrtDebugCollector* collector, ZavikBasicDebugValueType type, const void* address,
                               const ZavikBasicDebugTypeDescriptor* descriptor);

static size_t zbrt_DebugElementSize(ZavikBasicDebugValueType type)
{
    return type == ZAVIK_BASIC_DEBUG_VALUE_BOOLEAN ? sizeof(bool) : type == ZAVIK_BASIC_DEBUG_VALUE_FLOAT ? sizeof(float) : 8;
}

/* Whether the last field of an object, at offset, is a resizable array (a pointer to the
 * elements and their count, 16 bytes) rather than a value of its element type, for a
 * descriptor that does not give the record's size. No next field tells it here; the
 * size of the object's block does where it can, and where a
 * value of up to 8 bytes would fit the block as well, the field is an array only when it
 * holds a block of at least its count's elements. */
static bool zbrt_DebugLastFieldIsArray(const unsigned char* object, size_t offset, ZavikBasicDebugValueType type)
{
#ifdef ZAVIKBASIC_RUNTIME_USE_GC
    if (!zbrtState.memoryReady || (offset & 7) != 0 || GC_base((void*)object) != (void*)object)
        return false;
    /* The collector rounds size + extra up to 16 bytes: the object's size lies in
     * [block - 15 - extra, block - extra]. */
    size_t extra = GC_get_all_interior_pointers() ? 1 : 0;
    size_t block = GC_size((void*)object);
    size_t largest = block - extra;
    size_t smallest = block > 15 + extra ? block - 15 - extra : 0;
    bool arrayFits = offset + 16 >= smallest && offset + 16 <= largest;
    bool valueFits = offset + 1 <= largest && smallest <= offset + 8;
    if (!arrayFits)
        return false;
    if (!valueFits)
        return true;
    struct
    {
        const unsigned char* elements;
        long long count;
    } slot;
    if (!zbrt_DebugReadMemory(object + offset, &slot, sizeof slot) || slot.elements == NULL || slot.count <= 0)
        return false;
    void* elements = (void*)slot.elements;
    return GC_base(elements) == elements &&
           (unsigned long long)slot.count <= GC_size(elements) / zbrt_DebugElementSize(type);
#else
    (void)object;
    (void)offset;
    (void)type;
    return false;
#endif
}

/* The members of an object, each under its name + "." + field name. */
static void zbrt_DebugAddFields(zbrtDebugCollector* collector, const unsigned char* object,
                                const ZavikBasicDebugTypeDescriptor* descriptor)
{
    ZavikBasicDebugTypeDescriptor type;
    if (descriptor == NULL || !zbrt_DebugReadMemory(descriptor, &type, sizeof type))
        return;
    size_t fieldCount = type.fieldCount < ZBRT_DEBUG_MAX_FIELDS ? type.fieldCount : ZBRT_DEBUG_MAX_FIELDS;
    size_t parentLength = zbrtDebugNameLength;
    for (size_t i = 0; i < fieldCount; ++i)
    {
        ZavikBasicDebugFieldDescriptor field;
        if (!zbrt_DebugReadMemory(&type.fields[i], &field, sizeof field))
            break;
        bool cut = false;
        if (!zbrt_DebugReadText(field.name, zbrtDebugFieldName, ZBRT_DEBUG_MAX_NAME_BYTES, &cut) || cut ||
            zbrtDebugFieldName[0] == '\0')
            continue;
        size_t nameLength = strlen(zbrtDebugFieldName);
        if (parentLength + 1 + nameLength >= sizeof zbrtDebugName)
            continue;
        zbrtDebugName[parentLength] = '.';
        memcpy(zbrtDebugName + parentLength + 1, zbrtDebugFieldName, nameLength + 1);
        zbrtDebugNameLength = parentLength + 1 + nameLength;

        /* An array field is described by its element type at the offset of its storage:
         * either the elements themselves or a pointer followed by a length. The next field
         * (descriptors list the fields in declaration order, which is their order in
         * memory) starts more than 8 bytes further on in either case, which a scalar
         * field never does. */
        ZavikBasicDebugFieldDescriptor next;
        bool isArray;
        if (i + 1 < fieldCount)
            isArray = zbrt_DebugReadMemory(&type.fields[i + 1], &next, sizeof next) && next.offset > field.offset &&
                      next.offset - field.offset > 8;
        else if (type.size > field.offset) /* the record's end stands in for a next field */
            isArray = type.size - field.offset > 8;
        else
            isArray = zbrt_DebugLastFieldIsArray(object, field.offset, field.type);
        if (isArray)
            zbrt_DebugAddPair(collector, "(array)");
        else
            zbrt_DebugAddValue(collector, field.type, object + field.offset, field.objectType);
    }
    zbrtDebugName[parentLength] = '\0';
    zbrtDebugNameLength = parentLength;
}

/* Scratch text of one value. Shared by every level: a value is complete and written out
 * before any member below it is read. Stops never overlap. */
static char zbrtDebugValueText[ZBRT_DEBUG_MAX_TEXT_BYTES + 16];
static char zbrtDebugStringContents[ZBRT_DEBUG_MAX_TEXT_BYTES + 1];

static void zbrt_DebugAddValue(zbrtDebugCollector* collector, ZavikBasicDebugValueType type, const void* address,
                               const ZavikBasicDebugTypeDescriptor* descriptor)
{
    char* value = zbrtDebugValueText;
    switch (type)
    {
    case ZAVIK_BASIC_DEBUG_VALUE_BOOLEAN:
    {
        unsigned char flag;
        strcpy(value, !zbrt_DebugReadMemory(address, &flag, 1) ? "?" : flag != 0 ? "True" : "False");
        break;
    }
    case ZAVIK_BASIC_DEBUG_VALUE_INTEGER:
    {
        long long number;
        if (zbrt_DebugReadMemory(address, &number, sizeof number))
            zbrt_DebugFormatInteger(number, value);
        else
            strcpy(value, "?");
        break;
    }
    case ZAVIK_BASIC_DEBUG_VALUE_FLOAT:
    {
        float number;
        if (zbrt_DebugReadMemory(address, &number, sizeof number))
            zbrt_DebugFormatReal(number, true, value);
        else
            strcpy(value, "?");
        break;
    }
    case ZAVIK_BASIC_DEBUG_VALUE_STRING:
    {
        const char* text;
        char* contents = zbrtDebugStringContents;
        bool cut = false;
        if (!zbrt_DebugReadMemory(address, &text, sizeof text))
            strcpy(value, "?");
        else if (text == NULL)
            strcpy(value, "\"\"");
        else if (!zbrt_DebugReadText(text, contents, ZBRT_DEBUG_MAX_TEXT_BYTES, &cut))
            strcpy(value, "?");
        else
            zbrt_DebugQuoteText(contents, cut, value, sizeof zbrtDebugValueText);
        break;
    }
    case ZAVIK_BASIC_DEBUG_VALUE_OBJECT:
    {
        const unsigned char* object;
        if (!zbrt_DebugReadMemory(address, &object, sizeof object))
        {
            zbrt_DebugAddPair(collector, "?");
            return;
        }
        if (object == NULL)
        {
            zbrt_DebugAddPair(collector, "Null");
            return;
        }
        ZavikBasicDebugTypeDescriptor typeInfo;
        bool cut = false;
        if (descriptor == NULL || !zbrt_DebugReadMemory(descriptor, &typeInfo, sizeof typeInfo) ||
            !zbrt_DebugReadText(typeInfo.name, value, ZBRT_DEBUG_MAX_NAME_BYTES, &cut) || value[0] == '\0')
            strcpy(value, "Object");
        if (!zbrt_DebugAddPair(collector, value))
            return;
        if (collector->pathDepth >= ZBRT_DEBUG_MAX_OBJECT_DEPTH)
            return;
        for (int i = 0; i < collector->pathDepth; ++i)
            if (collector->path[i] == object)
                return; /* a cycle: shown by its type name, not expanded again */
        collector->path[collector->pathDepth++] = object;
        zbrt_DebugAddFields(collector, object, descriptor);
        --collector->pathDepth;
        return;
    }
    case ZAVIK_BASIC_DEBUG_VALUE_DOUBLE:
    default:
    {
        double number;
        if (zbrt_DebugReadMemory(address, &number, sizeof number))
            zbrt_DebugFormatReal(number, false, value);
        else
            strcpy(value, "?");
        break;
    }
    }
    zbrt_DebugAddPair(collector, value);
}

static void zbrt_DebugAddRegistration(zbrtDebugCollector* collector, const zbrtDebugVariable* variable)
{
    bool cut = false;
    if (!zbrt_DebugReadText(variable->name, zbrtDebugName, ZBRT_DEBUG_MAX_NAME_BYTES, &cut) || cut || zbrtDebugName[0] == '\0')
        return;
    zbrtDebugNameLength = strlen(zbrtDebugName);
    collector->pathDepth = 0;
    zbrt_DebugAddValue(collector, variable->type, variable->address, variable->descriptor);
}

/* Writes the variable count and the pairs of a stop: the globals, then the current
 * frame's variables in the order of registration (a later one of the same name wins in
 * the IDE, which is the innermost). */
static void zbrt_DebugWriteVariables(zbrtDebugWriter* writer)
{
    size_t countAt = writer->used;
    zbrt_DebugPutInt32(writer, 0);
    if (writer->full)
        return;
    zbrtDebugCollector collector;
    memset(&collector, 0, sizeof collector);
    collector.writer = writer;

    size_t total = zbrtDebugFrames.count;
    size_t globalsEnd = zbrtDebugFrames.depth >= 1 && zbrtDebugFrames.frames != NULL ? zbrtDebugFrames.frames[1].base : total;
    size_t localsStart = zbrtDebugFrames.depth >= 1 && zbrtDebugFrames.frames != NULL
                             ? zbrtDebugFrames.frames[zbrtDebugFrames.depth].base
                             : total;
    if (globalsEnd > total)
        globalsEnd = total;
    for (size_t i = 0; i < globalsEnd; ++i)
        zbrt_DebugAddRegistration(&collector, &zbrtDebugFrames.variables[i]);
    for (size_t i = localsStart; i < total; ++i)
        zbrt_DebugAddRegistration(&collector, &zbrtDebugFrames.variables[i]);

    uint32_t bits = (uint32_t)collector.count;
    writer->data[countAt] = (unsigned char)bits;
    writer->data[countAt + 1] = (unsigned char)(bits >> 8);
    writer->data[countAt + 2] = (unsigned char)(bits >> 16);
    writer->data[countAt + 3] = (unsigned char)(bits >> 24);
    writer->full = false;
}
