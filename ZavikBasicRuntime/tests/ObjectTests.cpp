/*
 * Exercises the runtime's object and array helpers through a struct laid out like a compiled
 * object, whose array field is a storage pointer paired with a length field. Allocation returns
 * zeroed memory. ResizeArray and FreeArray work on the addresses of the pointer and the length
 * together. The Check and Require helpers return their argument when it is valid, and invalid
 * cases run as death tests expecting exit code 1 and a path:line:column: runtime error message.
 * The memory tests read the Boehm collector's heap size to show that unreferenced strings and
 * arrays are reclaimed.
 */
#include "RuntimeTestSupport.h"

#include <gc.h>

using namespace ZavikBasicRuntimeTests;

namespace {

// Enemy holds one field of each kind the tests need. Its array path keeps its length in the
// separate field __zavik_basic_len_path, which the array helpers update.
struct Enemy {
    long long hp;
    double speed;
    bool alive;
    const char* name;
    Enemy* target;
    long long* path;
    long long __zavik_basic_len_path;
};

TEST(RuntimeObjects, NewObjectsAreAllZero) {
    // Every field must read as its zero value: 0, 0.0, false or null, with the array empty.
    auto* enemy = static_cast<Enemy*>(ZavikBasicRuntime_AllocateObject(sizeof(Enemy)));
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->hp, 0);
    EXPECT_EQ(enemy->speed, 0.0);
    EXPECT_FALSE(enemy->alive);
    EXPECT_EQ(enemy->name, nullptr);
    EXPECT_EQ(enemy->target, nullptr);
    EXPECT_EQ(enemy->path, nullptr);
    EXPECT_EQ(enemy->__zavik_basic_len_path, 0);
    // A zero-size request still gives a non-null pointer.
    EXPECT_NE(ZavikBasicRuntime_AllocateObject(0), nullptr);
}

TEST(RuntimeObjects, RequireObjectPassesObjectsThrough) {
    int value = 0;
    // A non-null pointer comes back unchanged; the type name and position are what the error
    // message would name.
    EXPECT_EQ(ZavikBasicRuntime_RequireObject(&value, "Enemy", "/src/a.zb", 1, 1), &value);
}

TEST(RuntimeObjects, FreeObjectClearsTheHolderAndIgnoresNull) {
    void* enemy = ZavikBasicRuntime_AllocateObject(sizeof(Enemy));
    // FreeObject takes the address of the holder so it can set the holder itself to null.
    ZavikBasicRuntime_FreeObject(&enemy, "Enemy", "/src/a.zb", 3, 1);
    EXPECT_EQ(enemy, nullptr);
    ZavikBasicRuntime_FreeObject(&enemy, "Enemy", "/src/a.zb", 4, 1);  // Null: nothing happens
    EXPECT_EQ(enemy, nullptr);
}

TEST(RuntimeArrays, ResizeKeepsElementsAndZeroesNewOnes) {
    // ResizeArray receives the address of the storage pointer, the element size and the address of
    // the length. It then takes the new length, the array's name and the source position used for
    // errors.
    Enemy* holder = static_cast<Enemy*>(ZavikBasicRuntime_AllocateObject(sizeof(Enemy)));
    // A new object's array field: null storage, length 0.
    ZavikBasicRuntime_ResizeArray(reinterpret_cast<void**>(&holder->path), sizeof(long long), &holder->__zavik_basic_len_path, 3, "path", "/src/a.zb", 2, 5);
    ASSERT_EQ(holder->__zavik_basic_len_path, 3);
    for (long long i = 0; i < 3; ++i) EXPECT_EQ(holder->path[i], 0);
    holder->path[0] = 10;
    holder->path[2] = 30;

    // Growing from 3 to 5 keeps elements 0 to 2 and zeroes the two new ones.
    ZavikBasicRuntime_ResizeArray(reinterpret_cast<void**>(&holder->path), sizeof(long long), &holder->__zavik_basic_len_path, 5, "path", "/src/a.zb", 3, 5);
    ASSERT_EQ(holder->__zavik_basic_len_path, 5);
    EXPECT_EQ(holder->path[0], 10);
    EXPECT_EQ(holder->path[2], 30);
    EXPECT_EQ(holder->path[3], 0);
    EXPECT_EQ(holder->path[4], 0);

    // Shrinking to 1 keeps only element 0.
    ZavikBasicRuntime_ResizeArray(reinterpret_cast<void**>(&holder->path), sizeof(long long), &holder->__zavik_basic_len_path, 1, "path", "/src/a.zb", 4, 5);
    ASSERT_EQ(holder->__zavik_basic_len_path, 1);
    EXPECT_EQ(holder->path[0], 10);

    // Growing again after shrinking brings back zeros, not the old values.
    ZavikBasicRuntime_ResizeArray(reinterpret_cast<void**>(&holder->path), sizeof(long long), &holder->__zavik_basic_len_path, 3, "path", "/src/a.zb", 5, 5);
    EXPECT_EQ(holder->path[2], 0);

    // A length of 0 is allowed and sets the length field to 0.
    ZavikBasicRuntime_ResizeArray(reinterpret_cast<void**>(&holder->path), sizeof(long long), &holder->__zavik_basic_len_path, 0, "path", "/src/a.zb", 6, 5);
    EXPECT_EQ(holder->__zavik_basic_len_path, 0);

    ZavikBasicRuntime_ResizeArray(reinterpret_cast<void**>(&holder->path), sizeof(long long), &holder->__zavik_basic_len_path, 2, "path", "/src/a.zb", 7, 5);
    // FreeArray clears both the storage pointer and the length, leaving the field as a new object
    // has it.
    ZavikBasicRuntime_FreeArray(reinterpret_cast<void**>(&holder->path), &holder->__zavik_basic_len_path);
    EXPECT_EQ(holder->path, nullptr);
    EXPECT_EQ(holder->__zavik_basic_len_path, 0);
}

TEST(RuntimeArrays, ArraysOfStringsStartAsNullThatReadsAsEmpty) {
    const char** names = nullptr;
    long long length = 0;
    // String elements start as null pointers, which StringLen, StringEquals and Concat all treat
    // as the empty string.
    ZavikBasicRuntime_ResizeArray(reinterpret_cast<void**>(&names), sizeof(const char*), &length, 2, "names$", "/src/a.zb", 1, 1);
    EXPECT_EQ(ZavikBasicRuntime_StringLen(names[1]), 0);
    EXPECT_TRUE(ZavikBasicRuntime_StringEquals(names[0], ""));
    EXPECT_EQ(S(ZavikBasicRuntime_Concat(names[0], "x")), "x");
}

TEST(RuntimeArrays, ChecksReturnValidValues) {
    // Valid indexes run from 0 to length - 1 and valid dimensions from 0 to the dimension count -
    // 1; each check returns its input.
    EXPECT_EQ(ZavikBasicRuntime_CheckArrayIndex(0, 10, "a", 0, "/src/a.zb", 1, 1), 0);
    EXPECT_EQ(ZavikBasicRuntime_CheckArrayIndex(9, 10, "a", 0, "/src/a.zb", 1, 1), 9);
    EXPECT_EQ(ZavikBasicRuntime_CheckArrayDimension(0, 2, "grid", "/src/a.zb", 1, 1), 0);
    EXPECT_EQ(ZavikBasicRuntime_CheckArrayDimension(1, 2, "grid", "/src/a.zb", 1, 1), 1);
}

using RuntimeErrorsDeathTest = ::testing::Test;

TEST_F(RuntimeErrorsDeathTest, IndexOutOfRangeNamesArrayAndPosition) {
    // The ^ and \n$ anchors require the message to be the whole of stderr, one line with nothing
    // else. The arguments are index, length, array name, dimension, path, line and column.
    EXPECT_EXIT(ZavikBasicRuntime_CheckArrayIndex(10, 10, "scores%", 0, "/src/game.zb", 12, 5), ::testing::ExitedWithCode(1),
                "^/src/game\\.zb:12:5: runtime error: index 10 is out of range in array 'scores%': dimension 0 goes from 0 to 9\n$");
    EXPECT_EXIT(ZavikBasicRuntime_CheckArrayIndex(-1, 4, "grid#", 1, "/src/game.zb", 3, 7), ::testing::ExitedWithCode(1),
                "/src/game\\.zb:3:7: runtime error: index -1 is out of range in array 'grid#': dimension 1 goes from 0 to 3");
    // A length of 0 gives the 'is empty' wording instead of a range.
    EXPECT_EXIT(ZavikBasicRuntime_CheckArrayIndex(0, 0, "items", 0, "/src/game.zb", 8, 2), ::testing::ExitedWithCode(1),
                "/src/game\\.zb:8:2: runtime error: index 0 is out of range in array 'items': dimension 0 is empty");
}

TEST_F(RuntimeErrorsDeathTest, BadDimensionNegativeLengthAndNullObject) {
    // Dimension 2 of a two-dimensional array is one past the last.
    EXPECT_EXIT(ZavikBasicRuntime_CheckArrayDimension(2, 2, "grid", "/src/game.zb", 4, 9), ::testing::ExitedWithCode(1),
                "/src/game\\.zb:4:9: runtime error: dimension 2 does not exist in array 'grid', which has 2 dimensions \\(0 to 1\\)");
    EXPECT_EXIT(
        {
            void* storage = nullptr;
            long long length = 0;
            ZavikBasicRuntime_ResizeArray(&storage, 8, &length, -1, "list", "/src/game.zb", 5, 3);
        },
        ::testing::ExitedWithCode(1), "/src/game\\.zb:5:3: runtime error: array 'list' cannot have the negative length -1");
    // 2^62 elements of 8 bytes is 2^65 bytes, more than a 64-bit size can hold, so the request
    // fails as too large.
    EXPECT_EXIT(
        {
            void* storage = nullptr;
            long long length = 0;
            ZavikBasicRuntime_ResizeArray(&storage, 8, &length, 1LL << 62, "list", "/src/game.zb", 5, 3);
        },
        ::testing::ExitedWithCode(1), "runtime error: array 'list' is too large");
    // RequireObject on null stops the program with the type name in the message.
    EXPECT_EXIT(ZavikBasicRuntime_RequireObject(nullptr, "Enemy", "/src/game.zb", 15, 3), ::testing::ExitedWithCode(1),
                "^/src/game\\.zb:15:3: runtime error: object of type 'Enemy' is Null\n$");
}

// Strings are never released by the program: a loop that builds them for a long time must
// not make the process grow without bound.
TEST(RuntimeMemory, StringsBuiltInALoopAreReclaimed) {
    // The warm-up lets the heap reach its working size before it is measured. Every 5000th result
    // is kept, so kept ends as the string built at i = 15000.
    const std::string block(1000, 'x');
    const char* kept = "";
    for (int i = 0; i < 20000; ++i) {
        const char* line = ZavikBasicRuntime_Concat(ZavikBasicRuntime_Str(i), block.c_str());
        if (i % 5000 == 0) kept = line;
    }
    const std::size_t heapAfterWarmUp = GC_get_heap_size();
    // None of these results is kept, so the collector may reclaim each one; the heap may grow by
    // less than 16 MiB (16u << 20).
    for (int i = 0; i < 150000; ++i) ZavikBasicRuntime_Concat(ZavikBasicRuntime_Upper(ZavikBasicRuntime_Str(i)), block.c_str());
    // 150000 strings of a kilobyte would be 150 MB if nothing were reclaimed.
    EXPECT_LT(GC_get_heap_size(), heapAfterWarmUp + (16u << 20));
    EXPECT_EQ(S(kept).substr(0, 6), "15000x");  // what is still referenced stays intact
}

TEST(RuntimeMemory, ResizingInALoopIsReclaimed) {
    long long* values = nullptr;
    long long length = 0;
    for (int i = 0; i < 2000; ++i) {
        // Lengths cycle through 100000 to 100006 so each call changes the size. The last element
        // is written to show the new storage is usable.
        ZavikBasicRuntime_ResizeArray(reinterpret_cast<void**>(&values), sizeof(long long), &length, 100000 + i % 7, "values", "/src/a.zb", 1, 1);
        values[length - 1] = i;
    }
    EXPECT_LT(GC_get_heap_size(), std::size_t(256) << 20);  // 2000 arrays of 800 KB would be 1.6 GB
    // The value 1999 from the final pass must still be in the live array after all the
    // collections.
    EXPECT_EQ(values[length - 1], 1999);
}

}  // namespace
