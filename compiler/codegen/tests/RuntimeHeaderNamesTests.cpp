/*
 * Tests ReadRuntimeHeaderNames on a small hand-written header and on the built-in runtime header.
 * The names it must return are guard macros, macro names, tags, typedefs, enumerators, externs and
 * function names. The names it must not return are anything inside comments, struct fields,
 * parameters, locals and macro arguments.
 */
#include "compiler/codegen/RuntimeHeaderNames.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Compiler {
namespace {

TEST(RuntimeHeaderNamesTest, FileScopeNamesAreReadAndLocalOnesLeftOut) {
    // The header includes a commented-out enum and a trailing comment with a quoted word. These
    // check that comment text yields no names.
    const QByteArray header = R"(#ifndef GUARD_H
#define GUARD_H
#define SQUARE(x) ((x) * (x))
#ifdef __cplusplus
extern "C" {
#endif
/* enum Commented { NOT_A_NAME }; */
enum Keys { KEY_A = 1, KEY_B = SQUARE(2) };
typedef enum Kind { KIND_ONE, KIND_TWO } Kind;
typedef struct Record { const char* field; int (*callback)(int argument); } Record;
struct Tag;
extern int counter, table[4];
void Function(long long parameter, const char* text); // "quoted"
static inline int Helper(int value) { int local = value; return local; }
#ifdef __cplusplus
}
#endif
#endif
)";
    const auto names = ReadRuntimeHeaderNames(header);
    // Each expected name must appear exactly once. That shows it is found and also that the result
    // holds no duplicates.
    for (const char* name : {"GUARD_H", "SQUARE", "Keys", "KEY_A", "KEY_B", "Kind", "KIND_ONE", "KIND_TWO", "Record",
                             "Tag", "counter", "table", "Function", "Helper"})
        EXPECT_EQ(names.count(QString::fromLatin1(name)), 1u) << name;
    // Keywords and the C of extern "C" belong here too, so a plain word scan fails this test.
    for (const char* name : {"NOT_A_NAME", "field", "callback", "argument", "parameter", "text", "value", "local", "x",
                             "quoted", "int", "C"})
        EXPECT_EQ(names.count(QString::fromLatin1(name)), 0u) << name;
}

TEST(RuntimeHeaderNamesTest, TheBuiltInHeaderGivesItsMacrosConstantsAndTypes) {
    const auto& names = RuntimeHeaderNames();
    for (const char* name : {"ZAVIKBASIC_RUNTIME_H", "ZAVIK_BASIC_DEBUG_VALUE_STRING", "KEY_ESC", "TiledMap",
                             "ZavikBasicDebugValueType", "ZavikBasicRuntime_Initialize"})
        EXPECT_EQ(names.count(QString::fromLatin1(name)), 1u) << name;
    // fileName sits inside the built-in header but is not at file scope, so it must be absent.
    EXPECT_EQ(names.count(QStringLiteral("fileName")), 0u);
}

}  // namespace
}  // namespace ZavikBasic::Compiler
