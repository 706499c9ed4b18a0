// What a stop reports for registered variables, read through the testing library's hook
// (no debugger attached): array fields, deep objects and unreadable memory.
#include "RuntimeTestSupport.h"

extern "C" {
#include "DebugTestHooks.h"
}

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gc.h>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The name and value pairs of a stop, in a frame of their own (registrations of a popped
// frame go with it).
std::map<std::string, std::string> StopVariables() {
    // The hook writes a little-endian int32 count, then for each variable a length-prefixed name
    // and a length-prefixed value. Both lambdas read from position and advance it.
    std::vector<unsigned char> buffer(1 << 20);
    const size_t used = ZavikBasicRuntimeTest_DebugWriteVariables(buffer.data(), buffer.size());
    size_t position = 0;
    auto int32 = [&] {
        uint32_t value = 0;
        // The four bytes are assembled low byte first, so the result does not depend on the host's
        // byte order.
        for (int i = 0; i < 4; ++i) value |= uint32_t(buffer[position++]) << (8 * i);
        return int32_t(value);
    };
    auto text = [&] {
        const int32_t length = int32();
        // The text is exactly length bytes with no terminator.
        std::string result(reinterpret_cast<const char*>(&buffer[position]), size_t(length));
        position += size_t(length);
        return result;
    };
    std::map<std::string, std::string> pairs;
    for (int32_t count = int32(); count > 0; --count) {
        // The name is read on its own line, before the value. In pairs[text()] = text(), C++17
        // would run the right-hand text() first and swap name and value. With a map, a repeated
        // name keeps the last value written.
        std::string name = text();
        pairs[name] = text();
    }
    // Equality shows that the parse consumed exactly the bytes the hook reported.
    EXPECT_EQ(position, used);
    return pairs;
}

// Each test registers into its own debug frame. TearDown pops that frame with all its
// registrations, so none reach the next test.
class DebugValues : public ::testing::Test {
protected:
    void SetUp() override { ZavikBasicRuntime_DebugPushFrame(); }
    void TearDown() override { ZavikBasicRuntime_DebugPopFrame(); }
};

// Records as the C writer lays them out: a resizable array is a pointer and a length.
struct IdThenItems {
    // The layout matches what the C writer produces: items points to the elements and itemsLength
    // holds their count. The descriptor below names only id and items.
    long long id;
    long long* items;
    long long itemsLength;
};
struct OnlyItems {
    const char** names;
    long long namesLength;
};
struct TwoNumbers {
    long long a;
    long long b;
};
struct NumberThenText {
    double x;
    const char* label;
};

// The array field is described once, with its element kind. The length field that follows it has
// no entry.
const ZavikBasicDebugFieldDescriptor IdThenItemsFields[] = {
    {"id", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(IdThenItems, id), nullptr},
    {"items", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(IdThenItems, items), nullptr},
};
const ZavikBasicDebugTypeDescriptor IdThenItemsType = {"IdThenItems", IdThenItemsFields, 2, sizeof(IdThenItems)};
const ZavikBasicDebugFieldDescriptor OnlyItemsFields[] = {
    {"names$", ZAVIK_BASIC_DEBUG_VALUE_STRING, offsetof(OnlyItems, names), nullptr},
};
const ZavikBasicDebugTypeDescriptor OnlyItemsType = {"OnlyItems", OnlyItemsFields, 1, 0};  // size unknown
const ZavikBasicDebugFieldDescriptor TwoNumbersFields[] = {
    {"a", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(TwoNumbers, a), nullptr},
    {"b", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(TwoNumbers, b), nullptr},
};
const ZavikBasicDebugTypeDescriptor TwoNumbersType = {"TwoNumbers", TwoNumbersFields, 2, sizeof(TwoNumbers)};
const ZavikBasicDebugFieldDescriptor NumberThenTextFields[] = {
    {"x#", ZAVIK_BASIC_DEBUG_VALUE_DOUBLE, offsetof(NumberThenText, x), nullptr},
    {"label$", ZAVIK_BASIC_DEBUG_VALUE_STRING, offsetof(NumberThenText, label), nullptr},
};
const ZavikBasicDebugTypeDescriptor NumberThenTextType = {"NumberThenText", NumberThenTextFields, 2, sizeof(NumberThenText)};

// Objects come from the runtime's allocator, as in a compiled program. The tests rely on fresh
// objects reading as zero (zeros.b, noItems.items).
template <typename T>
T* NewObject() {
    return static_cast<T*>(ZavikBasicRuntime_AllocateObject(sizeof(T)));
}

TEST_F(DebugValues, AResizableArrayAsTheLastFieldIsShownAsAnArray) {
    auto* filled = NewObject<IdThenItems>();
    filled->id = 7;
    // This gives filled an array of 3 integers and sets itemsLength to 3.
    ZavikBasicRuntime_ResizeArray((void**)&filled->items, sizeof(long long), &filled->itemsLength, 3, "items", "t", 1, 1);
    // Empty, its array ends where a value could end the block: the record's size tells.
    auto* noItems = NewObject<IdThenItems>();
    // names is null and namesLength is 0. Its descriptor gives size 0, so the record's size cannot
    // tell where the array ends.
    auto* empty = NewObject<OnlyItems>();  // a descriptor without the size
    auto* names = NewObject<OnlyItems>();
    ZavikBasicRuntime_ResizeArray((void**)&names->names, sizeof(char*), &names->namesLength, 2, "names", "t", 1, 1);
    // Only the first of the two strings is set, and the second stays null.
    names->names[0] = "first";
    // Last fields that are values stay values.
    auto* numbers = NewObject<TwoNumbers>();
    numbers->b = 5;
    auto* zeros = NewObject<TwoNumbers>();
    auto* text = NewObject<NumberThenText>();
    text->label = "hi";
    // Registration takes the address of a variable holding the object pointer, as a program
    // variable would. This array lives until StopVariables has read it.
    void* objects[] = {filled, empty, names, numbers, zeros, text, noItems};
    ZavikBasicRuntime_DebugRegisterObject("filled", &objects[0], &IdThenItemsType);
    ZavikBasicRuntime_DebugRegisterObject("empty", &objects[1], &OnlyItemsType);
    ZavikBasicRuntime_DebugRegisterObject("names", &objects[2], &OnlyItemsType);
    ZavikBasicRuntime_DebugRegisterObject("numbers", &objects[3], &TwoNumbersType);
    ZavikBasicRuntime_DebugRegisterObject("zeros", &objects[4], &TwoNumbersType);
    ZavikBasicRuntime_DebugRegisterObject("text", &objects[5], &NumberThenTextType);
    ZavikBasicRuntime_DebugRegisterObject("noItems", &objects[6], &IdThenItemsType);

    std::map<std::string, std::string> variables = StopVariables();
    EXPECT_EQ(variables["filled.id"], "7");
    EXPECT_EQ(variables["filled.items"], "(array)");
    EXPECT_EQ(variables["noItems.items"], "(array)");
    EXPECT_EQ(variables["empty.names$"], "(array)");
    EXPECT_EQ(variables["names.names$"], "(array)");
    EXPECT_EQ(variables["numbers.b"], "5");
    EXPECT_EQ(variables["zeros.b"], "0");
    EXPECT_EQ(variables["text.label$"], "\"hi\"");
}

struct Link {
    long long id;
    Link* next;
};
extern const ZavikBasicDebugTypeDescriptor LinkType;
const ZavikBasicDebugFieldDescriptor LinkFields[] = {
    {"id", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(Link, id), nullptr},
    {"next", ZAVIK_BASIC_DEBUG_VALUE_OBJECT, offsetof(Link, next), &LinkType},
};
const ZavikBasicDebugTypeDescriptor LinkType = {"Link", LinkFields, 2, sizeof(Link)};

// The loop builds 71 links front to back, from id 70 down to id 0, so the link reached after k
// nexts has id k. The stop opens objects down to 64 levels.
TEST_F(DebugValues, ObjectsAreFollowedAsDeepAsTheIdeShowsThem) {
    constexpr int Depth = 70;
    void* head = nullptr;
    for (int i = Depth; i >= 0; --i) {
        auto* link = NewObject<Link>();
        link->id = i;
        link->next = static_cast<Link*>(head);
        head = link;
    }
    ZavikBasicRuntime_DebugRegisterObject("chain", &head, &LinkType);
    std::map<std::string, std::string> variables = StopVariables();
    auto path = [](int levels) {
        std::string key = "chain";
        for (int i = 0; i < levels; ++i) key += ".next";
        return key;
    };
    EXPECT_EQ(variables[path(20) + ".id"], "20");
    // At 64 levels the object is listed only by its type name.
    EXPECT_EQ(variables[path(64)], "Link");
    EXPECT_EQ(variables[path(63) + ".id"], "63");
    EXPECT_EQ(variables.count(path(64) + ".id"), 0u);  // the 65th object is not opened
}

// Two pages are mapped and the second is unmapped, so any read that reaches past the first page
// would fault.
TEST_F(DebugValues, UnreadableMemoryIsAQuestionMarkOrACutText) {
    const long page = sysconf(_SC_PAGESIZE);
    auto* pages = static_cast<char*>(mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    // "abc" fills the last 3 bytes of the first page without a terminator. The shown text is cut
    // at the page end and marked with "...".
    char* tail = pages + page - 3;
    memcpy(tail, "abc", 3);  // no terminator before the page ends
    ASSERT_EQ(munmap(pages + page, size_t(page)), 0);
    const char* cutText = tail;
    const long long* gone = reinterpret_cast<const long long*>(pages + page + 8);
    // This 8-byte integer starts 4 bytes before the page end, so half of it is unreadable and it
    // shows as "?", like gone.
    const long long* straddling = reinterpret_cast<const long long*>(pages + page - 4);
    ZavikBasicRuntime_DebugRegisterString("cut$", &cutText);
    ZavikBasicRuntime_DebugRegisterInteger("gone", gone);
    ZavikBasicRuntime_DebugRegisterInteger("straddling", straddling);

    std::map<std::string, std::string> variables = StopVariables();
    EXPECT_EQ(variables["cut$"], "\"abc\"...");
    EXPECT_EQ(variables["gone"], "?");
    EXPECT_EQ(variables["straddling"], "?");
    // Only the first page is still mapped, so only it is unmapped here.
    munmap(pages, size_t(page));
}

// String variables of the program, and cells that the collector clears when the string
// they held is reclaimed (malloc memory, which the collector never scans).
constexpr int DroppedCount = 16;
// The registrations point at these cells. Clearing them later drops this file's references to the
// strings.
const char* DroppedTexts[DroppedCount];

// Kept out of line so that the pointers made while building the strings live in a frame that has
// already returned.
__attribute__((noinline)) void** MakeDroppedTexts() {
    auto** cells = static_cast<void**>(std::malloc(sizeof(void*) * DroppedCount));
    for (int i = 0; i < DroppedCount; ++i) {
        DroppedTexts[i] = ZavikBasicRuntime_Concat("dropped ", ZavikBasicRuntime_Str(double(i)));
        // GC_base gives the start of the collector block holding the string. The disappearing link
        // sets the malloc'd cell to null once that block is reclaimed.
        cells[i] = GC_base(const_cast<char*>(DroppedTexts[i]));
        GC_general_register_disappearing_link(&cells[i], cells[i]);
        ZavikBasicRuntime_DebugRegisterString("dropped$", &DroppedTexts[i]);
    }
    return cells;
}

TEST_F(DebugValues, WhatAStopCopiedKeepsNothingAlive) {
    void** cells = MakeDroppedTexts();
    // All 16 strings are registered under one name, and the map keeps the last one, "dropped 15".
    EXPECT_EQ(StopVariables()["dropped$"], "\"dropped 15\"");  // their page is copied now
    for (const char*& text : DroppedTexts) text = nullptr;
    GC_gcollect();
    // The stack is scanned conservatively and may still hold one or two of them.
    int reclaimed = 0;
    for (int i = 0; i < DroppedCount; ++i) reclaimed += cells[i] == nullptr ? 1 : 0;
    // At least 12 of the 16 strings must be reclaimed, allowing for conservative stack scanning.
    EXPECT_GE(reclaimed, DroppedCount - 4);
    for (int i = 0; i < DroppedCount; ++i)
        if (cells[i] != nullptr) GC_unregister_disappearing_link(&cells[i]);
    std::free(cells);
}

}  // namespace
