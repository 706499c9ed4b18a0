/* Files, paths and the clock. Folder functions end their result with "/", so that
 * AppDir$() + "level1.json" names a file in that folder. */

#include <pwd.h>

/* ---- The clock ---------------------------------------------------------------------- */

static struct timespec zbrtClockStart;
static bool zbrtClockStarted;

static void zbrt_StartClock(void)
{
    clock_gettime(CLOCK_MONOTONIC, &zbrtClockStart);
    zbrtClockStarted = true;
}

/* Milliseconds since the program started. */
long long ZavikBasicRuntime_MilliSecs(void)
{
    if (!zbrtClockStarted)
        zbrt_StartClock();
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)(now.tv_sec - zbrtClockStart.tv_sec) * 1000 + (now.tv_nsec - zbrtClockStart.tv_nsec) / 1000000;
}

/* ---- Folders ------------------------------------------------------------------------ */

static const char* zbrt_WithSlash(const char* path)
{
    size_t length = strlen(path);
    if (length > 0 && path[length - 1] == '/')
        return zbrt_CopyText(path, length);
    char* result = (char*)zbrt_AllocateData(length + 2);
    memcpy(result, path, length);
    result[length] = '/';
    result[length + 1] = '\0';
    return result;
}

static bool zbrt_IsFolder(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

/* An environment variable that holds an absolute path, else null. */
static const char* zbrt_AbsoluteEnvironmentPath(const char* name)
{
    const char* value = getenv(name);
    return value != NULL && value[0] == '/' ? value : NULL;
}

static const char* zbrt_HomeFolder(void)
{
    const char* home = zbrt_AbsoluteEnvironmentPath("HOME");
    if (home != NULL)
        return home;
    struct passwd* entry = getpwuid(getuid());
    if (entry != NULL && entry->pw_dir != NULL && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return "/";
}

static const char* zbrt_Join(const char* left, const char* right)
{
    size_t leftLength = strlen(left);
    size_t rightLength = strlen(right);
    char* result = (char*)zbrt_AllocateData(leftLength + rightLength + 1);
    memcpy(result, left, leftLength);
    memcpy(result + leftLength, right, rightLength + 1);
    return result;
}

/* The folder that the user-dirs.dirs file of the desktop gives for a key such as
 * XDG_DOCUMENTS_DIR, else null. */
static const char* zbrt_XdgUserFolder(const char* key)
{
    const char* home = zbrt_HomeFolder();
    const char* configHome = zbrt_AbsoluteEnvironmentPath("XDG_CONFIG_HOME");
    const char* configPath = configHome != NULL ? zbrt_Join(configHome, "/user-dirs.dirs")
                                                : zbrt_Join(home, "/.config/user-dirs.dirs");
    FILE* file = fopen(configPath, "re");
    if (file == NULL)
        return NULL;
    const char* result = NULL;
    size_t keyLength = strlen(key);
    char line[4096];
    while (result == NULL && fgets(line, sizeof line, file) != NULL)
    {
        const char* cursor = line;
        while (*cursor == ' ' || *cursor == '\t')
            ++cursor;
        if (strncmp(cursor, key, keyLength) != 0 || cursor[keyLength] != '=')
            continue;
        cursor += keyLength + 1;
        bool quoted = *cursor == '"';
        if (quoted)
            ++cursor;
        char value[4096];
        size_t used = 0;
        if (strncmp(cursor, "$HOME", 5) == 0)
        {
            cursor += 5;
            size_t homeLength = strlen(home);
            if (homeLength >= sizeof value)
                continue;
            memcpy(value, home, homeLength);
            used = homeLength;
        }
        while (*cursor != '\0' && *cursor != '\n' && !(quoted && *cursor == '"') && used < sizeof value - 1)
        {
            if (*cursor == '\\' && cursor[1] != '\0')
                ++cursor;
            value[used++] = *cursor++;
        }
        value[used] = '\0';
        if (value[0] == '/')
            result = zbrt_CopyText(value, used);
    }
    fclose(file);
    return result;
}

/* A desktop folder such as Documents: the user's setting, else the usual folder in the home
 * folder when it exists, else the home folder itself. */
static const char* zbrt_UserFolder(const char* xdgKey, const char* usualName)
{
    const char* folder = zbrt_XdgUserFolder(xdgKey);
    if (folder != NULL)
        return zbrt_WithSlash(folder);
    const char* home = zbrt_HomeFolder();
    const char* usual = zbrt_Join(zbrt_WithSlash(home), usualName);
    if (zbrt_IsFolder(usual))
        return zbrt_WithSlash(usual);
    return zbrt_WithSlash(home);
}

const char* ZavikBasicRuntime_AppDir(void)
{
    char path[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0)
        return ZavikBasicRuntime_CurrentDir();
    path[length] = '\0';
    char* slash = strrchr(path, '/');
    if (slash == NULL)
        return ZavikBasicRuntime_CurrentDir();
    return zbrt_CopyText(path, (size_t)(slash - path) + 1);
}

const char* ZavikBasicRuntime_CurrentDir(void)
{
    size_t size = 256;
    for (;;)
    {
        char* buffer = (char*)malloc(size);
        if (buffer == NULL)
            zbrt_Fail("out of memory");
        if (getcwd(buffer, size) != NULL)
        {
            const char* result = zbrt_WithSlash(buffer);
            free(buffer);
            return result;
        }
        free(buffer);
        if (errno != ERANGE || size > (1u << 20))
            return "/";
        size *= 2;
    }
}

void ZavikBasicRuntime_SetCurrentDir(const char* path)
{
    path = zbrt_Text(path);
    if (chdir(path) != 0)
        zbrt_Fail("cannot change the current folder to '%s': %s", path, strerror(errno));
}

const char* ZavikBasicRuntime_HomeDir(void)
{
    return zbrt_WithSlash(zbrt_HomeFolder());
}

const char* ZavikBasicRuntime_DocumentsDir(void)
{
    return zbrt_UserFolder("XDG_DOCUMENTS_DIR", "Documents");
}

const char* ZavikBasicRuntime_DesktopDir(void)
{
    return zbrt_UserFolder("XDG_DESKTOP_DIR", "Desktop");
}

const char* ZavikBasicRuntime_AppDataDir(void)
{
    const char* dataHome = zbrt_AbsoluteEnvironmentPath("XDG_DATA_HOME");
    if (dataHome != NULL)
        return zbrt_WithSlash(dataHome);
    return zbrt_Join(zbrt_WithSlash(zbrt_HomeFolder()), ".local/share/");
}

const char* ZavikBasicRuntime_TempDir(void)
{
    const char* temp = zbrt_AbsoluteEnvironmentPath("TMPDIR");
    return zbrt_WithSlash(temp != NULL ? temp : "/tmp");
}

/* ---- Path text ---------------------------------------------------------------------- */

/* Offset of the file name part: just after the last "/". */
static size_t zbrt_FileNameStart(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != NULL ? (size_t)(slash - path) + 1 : 0;
}

/* Offset of the dot that starts the extension, or the length when there is none. A name
 * that starts with its only dot (".config") has no extension. */
static size_t zbrt_ExtensionDot(const char* path)
{
    size_t nameStart = zbrt_FileNameStart(path);
    const char* dot = strrchr(path + nameStart, '.');
    if (dot == NULL || dot == path + nameStart)
        return strlen(path);
    return (size_t)(dot - path);
}

const char* ZavikBasicRuntime_FileDir(const char* path)
{
    path = zbrt_Text(path);
    return zbrt_CopyText(path, zbrt_FileNameStart(path));
}

const char* ZavikBasicRuntime_FileName(const char* path)
{
    path = zbrt_Text(path);
    return path + zbrt_FileNameStart(path);
}

const char* ZavikBasicRuntime_FileExt(const char* path)
{
    path = zbrt_Text(path);
    size_t dot = zbrt_ExtensionDot(path);
    return path[dot] == '.' ? path + dot + 1 : "";
}

const char* ZavikBasicRuntime_StripExt(const char* path)
{
    path = zbrt_Text(path);
    return zbrt_CopyText(path, zbrt_ExtensionDot(path));
}

const char* ZavikBasicRuntime_PathCombine(const char* basePath, const char* part)
{
    basePath = zbrt_Text(basePath);
    part = zbrt_Text(part);
    if (part[0] == '/' || basePath[0] == '\0')
        return part;
    if (part[0] == '\0')
        return basePath;
    size_t baseLength = strlen(basePath);
    return zbrt_Join(basePath[baseLength - 1] == '/' ? basePath : zbrt_Join(basePath, "/"), part);
}

/* ---- Open files --------------------------------------------------------------------- */

enum { ZBRT_FILE_IDLE, ZBRT_FILE_READING, ZBRT_FILE_WRITING };

typedef struct zbrtOpenFile
{
    FILE* file;
    bool writeable;
    int lastOperation;
} zbrtOpenFile;

/* Handle h is slot h - 1. Handles are never reused, so a closed handle stays invalid. */
static zbrtOpenFile* zbrtFiles;
static long long zbrtFileCount;
static long long zbrtFileCapacity;
static char* zbrtLineBuffer;
static size_t zbrtLineBufferSize;
/* Set while a file function works on the streams, so that the crash handler flushes them
 * only when they are in a consistent state. */
static volatile sig_atomic_t zbrtFilesBusy;

/* Opens an existing file for reading, or (writeable) creates the file or empties an
 * existing one and opens it for writing and reading. Gives 0 when that fails. */
long long ZavikBasicRuntime_OpenFile(const char* fileName, bool writeable)
{
    fileName = zbrt_Text(fileName);
    if (fileName[0] == '\0')
        return 0;
    FILE* file = fopen(fileName, writeable ? "w+be" : "rbe");
    if (file == NULL)
        return 0;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))
    {
        fclose(file);
        return 0;
    }
    zbrtFilesBusy = 1;
    if (zbrtFileCount == zbrtFileCapacity)
    {
        long long capacity = zbrtFileCapacity == 0 ? 16 : zbrtFileCapacity * 2;
        zbrtOpenFile* files = (zbrtOpenFile*)realloc(zbrtFiles, (size_t)capacity * sizeof *files);
        if (files == NULL)
        {
            fclose(file);
            zbrt_Fail("out of memory");
        }
        zbrtFiles = files;
        zbrtFileCapacity = capacity;
    }
    zbrtFiles[zbrtFileCount].file = file;
    zbrtFiles[zbrtFileCount].writeable = writeable;
    zbrtFiles[zbrtFileCount].lastOperation = ZBRT_FILE_IDLE;
    ++zbrtFileCount;
    zbrtFilesBusy = 0;
    return zbrtFileCount;
}

static zbrtOpenFile* zbrt_GetFile(long long fileHandle, const char* operation)
{
    if (fileHandle < 1 || fileHandle > zbrtFileCount || zbrtFiles[fileHandle - 1].file == NULL)
        zbrt_Fail("%s: file handle %lld is not open", operation, fileHandle);
    return &zbrtFiles[fileHandle - 1];
}

static _Noreturn void zbrt_FailToWrite(const char* operation, long long fileHandle, int error)
{
    zbrt_Fail("%s: cannot write file %lld: %s", operation, fileHandle, strerror(error));
}

/* C streams need a seek between reading and writing; the seek writes what is pending. */
static FILE* zbrt_FileForReading(long long fileHandle, const char* operation)
{
    zbrtOpenFile* entry = zbrt_GetFile(fileHandle, operation);
    if (entry->lastOperation == ZBRT_FILE_WRITING && fseeko(entry->file, 0, SEEK_CUR) != 0)
        zbrt_FailToWrite(operation, fileHandle, errno);
    entry->lastOperation = ZBRT_FILE_READING;
    return entry->file;
}

static FILE* zbrt_FileForWriting(long long fileHandle, const char* operation)
{
    zbrtOpenFile* entry = zbrt_GetFile(fileHandle, operation);
    if (!entry->writeable)
        zbrt_Fail("%s: file %lld was opened for reading only", operation, fileHandle);
    if (entry->lastOperation == ZBRT_FILE_READING)
        fseeko(entry->file, 0, SEEK_CUR);
    entry->lastOperation = ZBRT_FILE_WRITING;
    return entry->file;
}

static void zbrt_Write(long long fileHandle, const char* operation, const void* bytes, size_t count)
{
    zbrtFilesBusy = 1;
    FILE* file = zbrt_FileForWriting(fileHandle, operation);
    if (count > 0 && fwrite(bytes, 1, count, file) != count)
        zbrt_FailToWrite(operation, fileHandle, errno);
    zbrtFilesBusy = 0;
}

/* Reads up to count bytes; the bytes past the end of the file read as 0. */
static void zbrt_Read(long long fileHandle, const char* operation, unsigned char* bytes, size_t count)
{
    zbrtFilesBusy = 1;
    FILE* file = zbrt_FileForReading(fileHandle, operation);
    memset(bytes, 0, count);
    size_t got = fread(bytes, 1, count, file);
    if (got < count)
        clearerr(file);
    zbrtFilesBusy = 0;
}

const char* ZavikBasicRuntime_ReadLine(long long fileHandle)
{
    zbrtFilesBusy = 1;
    FILE* file = zbrt_FileForReading(fileHandle, "ReadLine");
    ssize_t length = getline(&zbrtLineBuffer, &zbrtLineBufferSize, file);
    zbrtFilesBusy = 0;
    if (length <= 0)
    {
        clearerr(file);
        return "";
    }
    if (zbrtLineBuffer[length - 1] == '\n')
        --length;
    if (length > 0 && zbrtLineBuffer[length - 1] == '\r')
        --length;
    return zbrt_CopyText(zbrtLineBuffer, (size_t)length);
}

void ZavikBasicRuntime_WriteLine(long long fileHandle, const char* value)
{
    value = zbrt_Text(value);
    zbrt_Write(fileHandle, "WriteLine", value, strlen(value));
    zbrt_Write(fileHandle, "WriteLine", "\n", 1);
}

/* The first error writing standard output, reported when the program ends. */
static int zbrtOutputError;

void ZavikBasicRuntime_DebugPrint(const char* text)
{
    if ((fputs(zbrt_Text(text), stdout) == EOF || fputc('\n', stdout) == EOF) && zbrtOutputError == 0)
        zbrtOutputError = errno != 0 ? errno : EIO;
}

/* Numbers are stored little-endian: Byte and Word unsigned, Dword a signed 32-bit value,
 * Float and Double in IEEE 754 single and double precision. */
static void zbrt_WriteUnsigned(long long fileHandle, const char* operation, uint64_t value, size_t count)
{
    unsigned char bytes[8];
    for (size_t i = 0; i < count; ++i)
        bytes[i] = (unsigned char)(value >> (8 * i));
    zbrt_Write(fileHandle, operation, bytes, count);
}

static uint64_t zbrt_ReadUnsigned(long long fileHandle, const char* operation, size_t count)
{
    unsigned char bytes[8];
    zbrt_Read(fileHandle, operation, bytes, count);
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value |= (uint64_t)bytes[i] << (8 * i);
    return value;
}

long long ZavikBasicRuntime_ReadByte(long long fileHandle)
{
    return (long long)zbrt_ReadUnsigned(fileHandle, "ReadByte", 1);
}

void ZavikBasicRuntime_WriteByte(long long fileHandle, long long value)
{
    zbrt_WriteUnsigned(fileHandle, "WriteByte", (uint64_t)value, 1);
}

long long ZavikBasicRuntime_ReadWord(long long fileHandle)
{
    return (long long)zbrt_ReadUnsigned(fileHandle, "ReadWord", 2);
}

void ZavikBasicRuntime_WriteWord(long long fileHandle, long long value)
{
    zbrt_WriteUnsigned(fileHandle, "WriteWord", (uint64_t)value, 2);
}

long long ZavikBasicRuntime_ReadDword(long long fileHandle)
{
    return (long long)(int32_t)(uint32_t)zbrt_ReadUnsigned(fileHandle, "ReadDword", 4);
}

void ZavikBasicRuntime_WriteDword(long long fileHandle, long long value)
{
    zbrt_WriteUnsigned(fileHandle, "WriteDword", (uint64_t)value, 4);
}

float ZavikBasicRuntime_ReadFloat(long long fileHandle)
{
    uint32_t bits = (uint32_t)zbrt_ReadUnsigned(fileHandle, "ReadFloat", 4);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

void ZavikBasicRuntime_WriteFloat(long long fileHandle, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    zbrt_WriteUnsigned(fileHandle, "WriteFloat", bits, 4);
}

double ZavikBasicRuntime_ReadDouble(long long fileHandle)
{
    uint64_t bits = zbrt_ReadUnsigned(fileHandle, "ReadDouble", 8);
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

void ZavikBasicRuntime_WriteDouble(long long fileHandle, double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    zbrt_WriteUnsigned(fileHandle, "WriteDouble", bits, 8);
}

/* Moves to a byte position counted from the start; a negative position means 0. Moving
 * past the end is allowed: writing there fills the gap with zero bytes. */
void ZavikBasicRuntime_FileSeek(long long fileHandle, long long position)
{
    zbrtOpenFile* entry = zbrt_GetFile(fileHandle, "FileSeek");
    if (position < 0)
        position = 0;
    zbrtFilesBusy = 1;
    if (entry->lastOperation == ZBRT_FILE_WRITING && fflush(entry->file) != 0)
        zbrt_FailToWrite("FileSeek", fileHandle, errno);
    if (fseeko(entry->file, (off_t)position, SEEK_SET) != 0)
        zbrt_Fail("FileSeek: cannot move to %lld in file %lld: %s", position, fileHandle, strerror(errno));
    entry->lastOperation = ZBRT_FILE_IDLE;
    zbrtFilesBusy = 0;
}

long long ZavikBasicRuntime_FileSize(long long fileHandle)
{
    zbrtOpenFile* entry = zbrt_GetFile(fileHandle, "FileSize");
    zbrtFilesBusy = 1;
    if (entry->lastOperation == ZBRT_FILE_WRITING && fflush(entry->file) != 0)
        zbrt_FailToWrite("FileSize", fileHandle, errno);
    zbrtFilesBusy = 0;
    struct stat info;
    if (fstat(fileno(entry->file), &info) != 0)
        return 0;
    return (long long)info.st_size;
}

long long ZavikBasicRuntime_FileTell(long long fileHandle)
{
    zbrtOpenFile* entry = zbrt_GetFile(fileHandle, "FileTell");
    zbrtFilesBusy = 1;
    off_t position = ftello(entry->file);
    zbrtFilesBusy = 0;
    return position < 0 ? 0 : (long long)position;
}

/* True for anything at that path, files and folders alike. */
bool ZavikBasicRuntime_FileExists(const char* fileName)
{
    fileName = zbrt_Text(fileName);
    struct stat info;
    return fileName[0] != '\0' && stat(fileName, &info) == 0;
}

/* Deletes a file (never a folder); false when there was nothing to delete or it failed. */
bool ZavikBasicRuntime_DeleteFile(const char* fileName)
{
    fileName = zbrt_Text(fileName);
    return fileName[0] != '\0' && unlink(fileName) == 0;
}

/* True when nothing is left to read: at once after the last byte has been read. */
bool ZavikBasicRuntime_EndOfFile(long long fileHandle)
{
    zbrtFilesBusy = 1;
    FILE* file = zbrt_FileForReading(fileHandle, "EndOfFile");
    int next = getc(file);
    if (next == EOF)
        clearerr(file);
    else
        ungetc(next, file);
    zbrtFilesBusy = 0;
    return next == EOF;
}

void ZavikBasicRuntime_CloseFile(long long fileHandle)
{
    zbrtOpenFile* entry = zbrt_GetFile(fileHandle, "CloseFile");
    FILE* file = entry->file;
    zbrtFilesBusy = 1;
    entry->file = NULL;
    int closed = fclose(file);
    zbrtFilesBusy = 0;
    if (closed != 0)
        zbrt_FailToWrite("CloseFile", fileHandle, errno);
}

/* Closes every open file at the program's end; what could not be written (a full disk) is
 * a runtime error, after the other files are closed. */
static void zbrt_CloseAllFiles(void)
{
    long long failedHandle = 0;
    int failedError = 0;
    zbrtFilesBusy = 1;
    for (long long i = 0; i < zbrtFileCount; ++i)
    {
        if (zbrtFiles[i].file != NULL)
        {
            FILE* file = zbrtFiles[i].file;
            zbrtFiles[i].file = NULL;
            if (fclose(file) != 0 && failedHandle == 0)
            {
                failedHandle = i + 1;
                failedError = errno;
            }
        }
    }
    zbrtFilesBusy = 0;
    if (failedHandle != 0)
        zbrt_Fail("cannot write file %lld: %s", failedHandle, strerror(failedError));
}

/* Writes what open files hold pending, from the crash handler: only when no file function
 * was interrupted halfway (then the streams may be inconsistent and are left alone). */
__attribute__((unused)) static void zbrt_FlushFilesAfterCrash(void)
{
    if (zbrtFilesBusy)
        return;
    for (long long i = 0; i < zbrtFileCount; ++i)
    {
        if (zbrtFiles[i].file != NULL && zbrtFiles[i].lastOperation == ZBRT_FILE_WRITING)
            fflush(zbrtFiles[i].file);
    }
}
