/* Objects and arrays: allocation, the checks that guard every access, and release. */

void* ZavikBasicRuntime_AllocateObject(size_t size)
{
    /* Zeroed: numbers 0, Booleans false, strings, objects and array fields null. */
    return zbrt_Allocate(size);
}

static const char* zbrt_NameOr(const char* name, const char* fallback)
{
    return name != NULL && name[0] != '\0' ? name : fallback;
}

long long ZavikBasicRuntime_CheckArrayDimension(long long dimension, long long rank, const char* arrayName, const char* fileName, int lineNumber, int columnNumber)
{
    if (dimension < 0 || dimension >= rank)
        zbrt_FailAt(fileName, lineNumber, columnNumber,
            "dimension %lld does not exist in array '%s', which has %lld dimension%s (0 to %lld)",
            dimension, zbrt_NameOr(arrayName, "?"), rank, rank == 1 ? "" : "s", rank - 1);
    return dimension;
}

long long ZavikBasicRuntime_CheckArrayIndex(long long index, long long length, const char* arrayName, long long dimension, const char* fileName, int lineNumber, int columnNumber)
{
    if (index < 0 || index >= length)
    {
        if (length <= 0)
            zbrt_FailAt(fileName, lineNumber, columnNumber,
                "index %lld is out of range in array '%s': dimension %lld is empty",
                index, zbrt_NameOr(arrayName, "?"), dimension);
        zbrt_FailAt(fileName, lineNumber, columnNumber,
            "index %lld is out of range in array '%s': dimension %lld goes from 0 to %lld",
            index, zbrt_NameOr(arrayName, "?"), dimension, length - 1);
    }
    return index;
}

void ZavikBasicRuntime_ResizeArray(void** arrayPointer, size_t elementSize, long long* lengthPointer, long long newLength, const char* arrayName, const char* fileName, int lineNumber, int columnNumber)
{
    if (arrayPointer == NULL || lengthPointer == NULL)
        zbrt_FailAt(fileName, lineNumber, columnNumber, "array '%s' cannot be resized", zbrt_NameOr(arrayName, "?"));
    if (newLength < 0)
        zbrt_FailAt(fileName, lineNumber, columnNumber, "array '%s' cannot have the negative length %lld",
            zbrt_NameOr(arrayName, "?"), newLength);
    if (elementSize == 0)
        elementSize = 1;
    if ((unsigned long long)newLength > SIZE_MAX / elementSize)
        zbrt_FailAt(fileName, lineNumber, columnNumber, "array '%s' is too large (%lld elements)",
            zbrt_NameOr(arrayName, "?"), newLength);

    long long oldLength = *lengthPointer;
    void* oldStorage = *arrayPointer;
    if (oldStorage == NULL || oldLength < 0)
        oldLength = 0;
    if (newLength == oldLength && (newLength == 0 || oldStorage != NULL))
        return;

    void* newStorage = NULL;
    if (newLength > 0)
    {
        /* Fresh zeroed storage: the kept elements are copied, the new ones read as 0, false,
         * "" and Null. The old block is left to the collector, so a routine still holding
         * the old storage through an array parameter never reads reused memory. */
        newStorage = zbrt_Allocate((size_t)newLength * elementSize);
        long long kept = oldLength < newLength ? oldLength : newLength;
        if (kept > 0)
            memcpy(newStorage, oldStorage, (size_t)kept * elementSize);
    }
    *arrayPointer = newStorage;
    *lengthPointer = newLength;
    zbrt_Abandon(oldStorage);
}

/* Storage of an array of fixed rank that does not live on the stack (a large one, or one
 * sized at run time): zeroed, so its elements start as 0, 0.0, False, "" and Null. */
void* ZavikBasicRuntime_AllocateFixedArray(size_t elementSize, int rank, const long long* lengths, bool holdsReferences, const char* arrayName, const char* fileName, int lineNumber, int columnNumber)
{
    size_t bytes = elementSize == 0 ? 1 : elementSize;
    bool tooLarge = false;
    for (int d = 0; d < rank; ++d)
    {
        if (lengths[d] < 0)
            zbrt_FailAt(fileName, lineNumber, columnNumber, "array '%s' cannot have the negative length %lld",
                zbrt_NameOr(arrayName, "?"), lengths[d]);
        if (__builtin_mul_overflow(bytes, (size_t)lengths[d], &bytes))
            tooLarge = true;
    }
    if (tooLarge || bytes > (size_t)PTRDIFF_MAX)
        zbrt_FailAt(fileName, lineNumber, columnNumber, "array '%s' is too large to be allocated", zbrt_NameOr(arrayName, "?"));
    if (bytes == 0)
        bytes = 1;
    void* storage;
#ifdef ZAVIKBASIC_RUNTIME_USE_GC
    zbrt_InitializeMemory();
    storage = holdsReferences ? GC_MALLOC(bytes) : GC_MALLOC_ATOMIC(bytes);
    if (storage != NULL && !holdsReferences)
        memset(storage, 0, bytes);
#else
    (void)holdsReferences;
    storage = calloc(1, bytes);
#endif
    if (storage == NULL)
        zbrt_FailAt(fileName, lineNumber, columnNumber, "out of memory: array '%s' needs %zu bytes",
            zbrt_NameOr(arrayName, "?"), bytes);
    return storage;
}

void ZavikBasicRuntime_FreeArray(void** arrayPointer, long long* lengthPointer)
{
    if (arrayPointer != NULL)
    {
        void* storage = *arrayPointer;
        *arrayPointer = NULL;
        zbrt_Abandon(storage);
    }
    if (lengthPointer != NULL)
        *lengthPointer = 0;
}

void* ZavikBasicRuntime_RequireObject(void* objectPointer, const char* typeName, const char* fileName, int lineNumber, int columnNumber)
{
    if (objectPointer == NULL)
        zbrt_FailAt(fileName, lineNumber, columnNumber, "object of type '%s' is Null", zbrt_NameOr(typeName, "Object"));
    return objectPointer;
}

void ZavikBasicRuntime_FreeObject(void** objectPointer, const char* typeName, const char* fileName, int lineNumber, int columnNumber)
{
    (void)typeName;
    (void)fileName;
    (void)lineNumber;
    (void)columnNumber;
    /* Freeing Null does nothing, so Free is safe on a variable that may hold no object. */
    if (objectPointer == NULL || *objectPointer == NULL)
        return;
    void* object = *objectPointer;
    *objectPointer = NULL;
    zbrt_Abandon(object);
}
