/*
 * Tests the runtime's file functions, which work through numeric handles where 0 means an open
 * failed. Covered are writeable opens that empty the file, read opens that need one, fixed-width
 * little-endian values and lines, positions and sizes, existence and deletion. A handle that is
 * not open, a write to a read-only file, or a failed write ends the process with code 1 and a
 * runtime error message. Death tests run those calls in a child through EXPECT_EXIT, so the parent
 * can then inspect the file the child left behind. Each test gets a fresh ScratchFolder through
 * the fixture.
 */
#include "RuntimeTestSupport.h"

#include <csignal>
#include <cfloat>
#include <cstdio>
#include <climits>
#include <cmath>
#include <limits>

using namespace ZavikBasicRuntimeTests;

namespace {

// Each test gets its own ScratchFolder. Path turns a file name into a full path inside it.
class RuntimeFiles : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string Path(const char* name) const { return folder.File(name); }
};

TEST_F(RuntimeFiles, EveryWidthRoundTrips) {
    const std::string path = Path("data.bin");
    long long file = ZavikBasicRuntime_OpenFile(path.c_str(), true);
    ASSERT_GT(file, 0);
    ZavikBasicRuntime_WriteByte(file, 0);
    ZavikBasicRuntime_WriteByte(file, 255);
    // 263 is 0x107, so the byte 7 is written.
    ZavikBasicRuntime_WriteByte(file, 256 + 7);   // only the low 8 bits are kept
    // -1 keeps its low 8 bits, 0xFF, which reads back as 255.
    ZavikBasicRuntime_WriteByte(file, -1);
    ZavikBasicRuntime_WriteWord(file, 65535);
    ZavikBasicRuntime_WriteWord(file, 0x1234);
    ZavikBasicRuntime_WriteDword(file, -1);
    ZavikBasicRuntime_WriteDword(file, INT32_MIN);
    ZavikBasicRuntime_WriteDword(file, INT32_MAX);
    ZavikBasicRuntime_WriteFloat(file, 1.5f);
    ZavikBasicRuntime_WriteFloat(file, -FLT_MAX);
    ZavikBasicRuntime_WriteDouble(file, 0.1);
    ZavikBasicRuntime_WriteDouble(file, -DBL_MIN);
    ZavikBasicRuntime_WriteLine(file, "first line");
    ZavikBasicRuntime_WriteLine(file, "");
    ZavikBasicRuntime_WriteLine(file, "caf\xC3\xA9");
    // Four bytes take 4, two words 4, three double words 12, two floats 8 and two doubles 16. The
    // lines take 11 ("first line\n"), 1 ("\n") and 6 ("caf" plus the two bytes of é plus "\n"),
    // for 62 bytes in all.
    EXPECT_EQ(ZavikBasicRuntime_FileSize(file), 4 + 4 + 12 + 8 + 16 + 11 + 1 + 6);
    ZavikBasicRuntime_CloseFile(file);

    // Little-endian on disk, whatever the machine.
    const std::string bytes = folder.Read("data.bin");
    // Bytes 4 to 7 hold the two words: 65535 as FF FF, then 0x1234 as 34 12.
    EXPECT_EQ(bytes.substr(4, 4), std::string("\xFF\xFF\x34\x12", 4));

    file = ZavikBasicRuntime_OpenFile(path.c_str(), false);
    ASSERT_GT(file, 0);
    EXPECT_EQ(ZavikBasicRuntime_ReadByte(file), 0);
    EXPECT_EQ(ZavikBasicRuntime_ReadByte(file), 255);
    EXPECT_EQ(ZavikBasicRuntime_ReadByte(file), 7);
    EXPECT_EQ(ZavikBasicRuntime_ReadByte(file), 255);      // bytes read back unsigned
    EXPECT_EQ(ZavikBasicRuntime_ReadWord(file), 65535);    // words too
    EXPECT_EQ(ZavikBasicRuntime_ReadWord(file), 0x1234);
    EXPECT_EQ(ZavikBasicRuntime_ReadDword(file), -1);      // double words are signed
    EXPECT_EQ(ZavikBasicRuntime_ReadDword(file), INT32_MIN);
    EXPECT_EQ(ZavikBasicRuntime_ReadDword(file), INT32_MAX);
    EXPECT_EQ(ZavikBasicRuntime_ReadFloat(file), 1.5f);
    EXPECT_EQ(ZavikBasicRuntime_ReadFloat(file), -FLT_MAX);
    // The check is exact equality, so the double's bits must survive unchanged.
    EXPECT_EQ(ZavikBasicRuntime_ReadDouble(file), 0.1);
    EXPECT_EQ(ZavikBasicRuntime_ReadDouble(file), -DBL_MIN);
    EXPECT_EQ(S(ZavikBasicRuntime_ReadLine(file)), "first line");
    EXPECT_EQ(S(ZavikBasicRuntime_ReadLine(file)), "");
    // Not at the end yet, because "café\n" is still unread.
    EXPECT_FALSE(ZavikBasicRuntime_EndOfFile(file));
    EXPECT_EQ(S(ZavikBasicRuntime_ReadLine(file)), "caf\xC3\xA9");
    EXPECT_TRUE(ZavikBasicRuntime_EndOfFile(file));  // at once after the last byte
    ZavikBasicRuntime_CloseFile(file);
}

// Reading a word from the 3 bytes 01 02 03 gives 0x0201. The double word then gets only 03, and
// its three missing bytes read as zero, giving 3.
TEST_F(RuntimeFiles, ReadingPastTheEndGivesZerosAndEmptyLines) {
    folder.Write("short.bin", std::string("\x01\x02\x03", 3));
    long long file = ZavikBasicRuntime_OpenFile(Path("short.bin").c_str(), false);
    ASSERT_GT(file, 0);
    EXPECT_EQ(ZavikBasicRuntime_ReadWord(file), 0x0201);
    EXPECT_EQ(ZavikBasicRuntime_ReadDword(file), 3);   // the missing bytes read as 0
    EXPECT_TRUE(ZavikBasicRuntime_EndOfFile(file));
    EXPECT_EQ(ZavikBasicRuntime_ReadByte(file), 0);
    EXPECT_EQ(ZavikBasicRuntime_ReadDouble(file), 0.0);
    EXPECT_EQ(S(ZavikBasicRuntime_ReadLine(file)), "");
    EXPECT_TRUE(ZavikBasicRuntime_EndOfFile(file));
    ZavikBasicRuntime_CloseFile(file);
}

// "\r\n" ends a line like "\n", and the "\r" does not stay in the text. "three" has no line break
// but is still returned, and only after it is the end reached.
TEST_F(RuntimeFiles, ReadLineAcceptsCrLfAndAMissingFinalLineBreak) {
    folder.Write("lines.txt", "one\r\ntwo\n\nthree");
    long long file = ZavikBasicRuntime_OpenFile(Path("lines.txt").c_str(), false);
    EXPECT_EQ(S(ZavikBasicRuntime_ReadLine(file)), "one");
    EXPECT_EQ(S(ZavikBasicRuntime_ReadLine(file)), "two");
    EXPECT_EQ(S(ZavikBasicRuntime_ReadLine(file)), "");
    EXPECT_FALSE(ZavikBasicRuntime_EndOfFile(file));
    EXPECT_EQ(S(ZavikBasicRuntime_ReadLine(file)), "three");
    EXPECT_TRUE(ZavikBasicRuntime_EndOfFile(file));
    ZavikBasicRuntime_CloseFile(file);

    // A line of 100000 characters must come back whole, followed by the next line.
    std::string longLine(100000, 'x');
    folder.Write("long.txt", longLine + "\nend\n");
    file = ZavikBasicRuntime_OpenFile(Path("long.txt").c_str(), false);
    EXPECT_EQ(S(ZavikBasicRuntime_ReadLine(file)), longLine);
    EXPECT_EQ(S(ZavikBasicRuntime_ReadLine(file)), "end");
    ZavikBasicRuntime_CloseFile(file);
}

// A writeable open creates an empty file, which already counts as being at its end.
TEST_F(RuntimeFiles, SeekTellSizeAndMixedReadingAndWriting) {
    long long file = ZavikBasicRuntime_OpenFile(Path("mixed.bin").c_str(), true);
    EXPECT_EQ(ZavikBasicRuntime_FileSize(file), 0);
    EXPECT_TRUE(ZavikBasicRuntime_EndOfFile(file));
    for (int i = 0; i < 10; ++i) ZavikBasicRuntime_WriteByte(file, i);
    EXPECT_EQ(ZavikBasicRuntime_FileTell(file), 10);
    EXPECT_EQ(ZavikBasicRuntime_FileSize(file), 10);

    // Seek to 3 and read 3, so the position is 4. The write then puts 99 at index 4, and the read
    // returns the byte at index 5, leaving the position at 6.
    ZavikBasicRuntime_FileSeek(file, 3);
    EXPECT_EQ(ZavikBasicRuntime_FileTell(file), 3);
    EXPECT_EQ(ZavikBasicRuntime_ReadByte(file), 3);
    ZavikBasicRuntime_WriteByte(file, 99);   // writing right after reading
    EXPECT_EQ(ZavikBasicRuntime_ReadByte(file), 5);  // and reading right after writing
    EXPECT_EQ(ZavikBasicRuntime_FileTell(file), 6);

    ZavikBasicRuntime_FileSeek(file, -20);   // negative positions mean the start
    EXPECT_EQ(ZavikBasicRuntime_FileTell(file), 0);
    // Writing at 12 after a 10-byte end leaves zeros at indexes 10 and 11, and the size becomes
    // 13.
    ZavikBasicRuntime_FileSeek(file, 12);    // past the end: the gap fills with zeros
    ZavikBasicRuntime_WriteByte(file, 7);
    EXPECT_EQ(ZavikBasicRuntime_FileSize(file), 13);
    ZavikBasicRuntime_FileSeek(file, 10);
    EXPECT_EQ(ZavikBasicRuntime_ReadWord(file), 0);
    EXPECT_EQ(ZavikBasicRuntime_ReadByte(file), 7);
    EXPECT_TRUE(ZavikBasicRuntime_EndOfFile(file));
    ZavikBasicRuntime_CloseFile(file);
    // 0x63 is the 99 written at index 4.
    EXPECT_EQ(folder.Read("mixed.bin"), std::string("\x00\x01\x02\x03\x63\x05\x06\x07\x08\x09\x00\x00\x07", 13));
}

// A writeable open empties the old file before the new line is written.
TEST_F(RuntimeFiles, WriteableOpenEmptiesAnExistingFileReadOpenNeedsOne) {
    folder.Write("save.txt", "an old and much longer save file\n");
    long long file = ZavikBasicRuntime_OpenFile(Path("save.txt").c_str(), true);
    ZavikBasicRuntime_WriteLine(file, "new");
    ZavikBasicRuntime_CloseFile(file);
    EXPECT_EQ(folder.Read("save.txt"), "new\n");

    // A failed read open returns 0 and creates nothing. A folder, a path through missing folders,
    // an empty name and null also return 0.
    EXPECT_EQ(ZavikBasicRuntime_OpenFile(Path("missing.txt").c_str(), false), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("missing.txt")));
    EXPECT_EQ(ZavikBasicRuntime_OpenFile(folder.Path().c_str(), false), 0);  // a folder
    EXPECT_EQ(ZavikBasicRuntime_OpenFile(Path("no/such/folder.txt").c_str(), true), 0);
    EXPECT_EQ(ZavikBasicRuntime_OpenFile("", false), 0);
    EXPECT_EQ(ZavikBasicRuntime_OpenFile(nullptr, true), 0);
}

// A closed handle's number is not handed out again, so a stale handle can never reach another
// file.
TEST_F(RuntimeFiles, HandlesAreNeverReused) {
    long long first = ZavikBasicRuntime_OpenFile(Path("a.txt").c_str(), true);
    ZavikBasicRuntime_CloseFile(first);
    long long second = ZavikBasicRuntime_OpenFile(Path("a.txt").c_str(), true);
    EXPECT_NE(first, second);
    ZavikBasicRuntime_CloseFile(second);
}

TEST_F(RuntimeFiles, ExistsAndDelete) {
    folder.Write("gone.txt", "x");
    std::filesystem::create_directory(folder.Path() / "sub");
    EXPECT_TRUE(ZavikBasicRuntime_FileExists(Path("gone.txt").c_str()));
    // Folders count as existing, but the empty name and null do not.
    EXPECT_TRUE(ZavikBasicRuntime_FileExists(Path("sub").c_str()));  // folders exist too
    EXPECT_FALSE(ZavikBasicRuntime_FileExists(Path("nothing").c_str()));
    EXPECT_FALSE(ZavikBasicRuntime_FileExists(""));
    EXPECT_FALSE(ZavikBasicRuntime_FileExists(nullptr));

    // DeleteFile succeeds only once per file. It returns false for a file already gone and for a
    // folder, which stays in place.
    EXPECT_TRUE(ZavikBasicRuntime_DeleteFile(Path("gone.txt").c_str()));
    EXPECT_FALSE(ZavikBasicRuntime_FileExists(Path("gone.txt").c_str()));
    EXPECT_FALSE(ZavikBasicRuntime_DeleteFile(Path("gone.txt").c_str()));
    EXPECT_FALSE(ZavikBasicRuntime_DeleteFile(Path("sub").c_str()));  // never a folder
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "sub"));
}

using RuntimeFilesDeathTest = RuntimeFiles;

// Handle 0, a number never handed out, and a handle that was already closed all stop the program.
// The closed handle's value varies, so it is matched as [0-9]+.
TEST_F(RuntimeFilesDeathTest, HandlesThatAreNotOpenStopTheProgram) {
    EXPECT_EXIT(ZavikBasicRuntime_ReadLine(0), ::testing::ExitedWithCode(1), "runtime error: ReadLine: file handle 0 is not open");
    EXPECT_EXIT(ZavikBasicRuntime_WriteByte(12345, 1), ::testing::ExitedWithCode(1), "runtime error: WriteByte: file handle 12345 is not open");
    long long file = ZavikBasicRuntime_OpenFile(Path("closed.txt").c_str(), true);
    ZavikBasicRuntime_CloseFile(file);
    EXPECT_EXIT(ZavikBasicRuntime_CloseFile(file), ::testing::ExitedWithCode(1), "runtime error: CloseFile: file handle [0-9]+ is not open");
    EXPECT_EXIT(ZavikBasicRuntime_EndOfFile(file), ::testing::ExitedWithCode(1), "runtime error: EndOfFile: file handle [0-9]+ is not open");
}

// The failing write runs in the child. The parent then closes its own handle and finds the file
// unchanged.
TEST_F(RuntimeFilesDeathTest, WritingToAFileOpenedForReadingStopsTheProgram) {
    folder.Write("read.txt", "x");
    long long file = ZavikBasicRuntime_OpenFile(Path("read.txt").c_str(), false);
    EXPECT_EXIT(ZavikBasicRuntime_WriteLine(file, "y"), ::testing::ExitedWithCode(1),
                "runtime error: WriteLine: file [0-9]+ was opened for reading only");
    ZavikBasicRuntime_CloseFile(file);
    EXPECT_EQ(folder.Read("read.txt"), "x");
}

// A full disk (/dev/full takes no byte) must not end like a success.
TEST_F(RuntimeFilesDeathTest, WritesThatFailAreRuntimeErrors) {
    // snprintf fills in the operation's name, so expect("CloseFile") gives "runtime error:
    // CloseFile: cannot write file [0-9]+: No space left on device". The result is used as a
    // regular expression.
    const char* error = "runtime error: %s: cannot write file [0-9]+: No space left on device";
    auto expect = [&](const char* operation) {
        char text[200];
        snprintf(text, sizeof text, error, operation);
        return std::string(text);
    };
    // Pending lines reach the disk when the file is closed: at CloseFile, at the end, or
    // when a position or size needs them.
    EXPECT_EXIT(
        {
            long long file = ZavikBasicRuntime_OpenFile("/dev/full", true);
            ZavikBasicRuntime_WriteLine(file, "score 10");
            ZavikBasicRuntime_CloseFile(file);
            exit(0);
        },
        ::testing::ExitedWithCode(1), expect("CloseFile"));
    // Finalize writes out what is still pending. Its message has no operation name.
    EXPECT_EXIT(
        {
            long long file = ZavikBasicRuntime_OpenFile("/dev/full", true);
            ZavikBasicRuntime_WriteLine(file, "score 10");
            ZavikBasicRuntime_Finalize();
            exit(0);
        },
        ::testing::ExitedWithCode(1), "runtime error: cannot write file [0-9]+: No space left on device");
    // FileSize needs the pending double word written first, so the write fails there.
    EXPECT_EXIT(
        {
            long long file = ZavikBasicRuntime_OpenFile("/dev/full", true);
            ZavikBasicRuntime_WriteDword(file, 7);
            ZavikBasicRuntime_FileSize(file);
            exit(0);
        },
        ::testing::ExitedWithCode(1), expect("FileSize"));
    // Reading right after writing writes out the pending byte first, so the failure is reported by
    // ReadByte.
    EXPECT_EXIT(
        {
            long long file = ZavikBasicRuntime_OpenFile("/dev/full", true);
            ZavikBasicRuntime_WriteByte(file, 7);
            ZavikBasicRuntime_ReadByte(file);
            exit(0);
        },
        ::testing::ExitedWithCode(1), expect("ReadByte"));
    // More than the stream holds fails at the write itself.
    EXPECT_EXIT(
        {
            long long file = ZavikBasicRuntime_OpenFile("/dev/full", true);
            ZavikBasicRuntime_WriteLine(file, std::string(1 << 20, 'x').c_str());
            exit(0);
        },
        ::testing::ExitedWithCode(1), expect("WriteLine"));
    // The program's own output too.
    EXPECT_EXIT(
        {
            if (freopen("/dev/full", "w", stdout) == nullptr) exit(2);
            setvbuf(stdout, nullptr, _IOLBF, 0);
            ZavikBasicRuntime_DebugPrint("hello");
            ZavikBasicRuntime_Finalize();
            exit(0);
        },
        ::testing::ExitedWithCode(1), "runtime error: cannot write the program's output: No space left on device");
}

// What was written before a runtime error or a crash is on disk afterwards.
TEST_F(RuntimeFilesDeathTest, ErrorsAndCrashesKeepWhatWasWritten) {
    // Each case runs in a child process, which writes "level 3\n" and the double word 99 and then
    // stops in its own way.
    const std::string path = Path("save.txt");
    struct Case { const char* name; void (*stop)(); const char* error; };
    const Case cases[] = {
        {"divide", [] {
             // volatile keeps the division from being worked out at compile time, so it runs in
             // the child. The pattern accepts either wording of the message.
             volatile long long zero = 0;
             volatile long long result = 7 / zero;
             (void)result;
         }, "runtime error: (integer division by zero|arithmetic error)"},
        {"crash", [] { raise(SIGSEGV); }, "runtime error: invalid memory access"},
        {"error", [] { ZavikBasicRuntime_ReadLine(0); }, "runtime error: ReadLine: file handle 0 is not open"},
    };
    // SCOPED_TRACE adds the case's name to any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                ZavikBasicRuntime_Initialize();
                long long file = ZavikBasicRuntime_OpenFile(path.c_str(), true);
                ZavikBasicRuntime_WriteLine(file, "level 3");
                ZavikBasicRuntime_WriteDword(file, 99);
                c.stop();
                exit(0);
            },
            ::testing::ExitedWithCode(1), c.error);
        // The 8 bytes of "level 3\n" are followed by 99 (0x63, "c") as a little-endian double
        // word, "c\0\0\0", making 12 bytes.
        EXPECT_EQ(folder.Read("save.txt"), std::string("level 3\nc\0\0\0", 12));
    }
}

}  // namespace
