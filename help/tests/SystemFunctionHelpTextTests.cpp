// The data file of the system-function pages: its format, and the runtime header's enums
// that the constant pages list.

#include "tools/helpgen/RuntimeHeaderEnums.h"
#include "tools/helpgen/SystemFunctionHelpText.h"

#include <gtest/gtest.h>

namespace ZavikBasic::HelpGen {
namespace {

// Parses a sample that shows the format as these checks read it. A line starting ';' is a note and
// is dropped, even inside an example. "==" starts a group, "@@" an entry, "##" a constant page and
// "%%" a record page. Text lines in a row join with a space, and a blank line ends a paragraph or
// section. "example:" and "output:" start code sections, and "field Name: meaning" adds a record
// field.
TEST(SystemFunctionHelpText, ReadsGroupsEntriesAndConstantPages) {
    const auto text =
        ParseSystemFunctionHelpText(QStringLiteral("; a note\n"
                                                   "== Strings\n"
                                                   "@@ Left$\n"
                                                   "Gives the first\n"
                                                   "characters.\n"
                                                   "\n"
                                                   "Second `paragraph`.\n"
                                                   "example:\n"
                                                   "DebugPrint Left$(\"ab\", 1)\n"
                                                   "; a note inside an example\n"
                                                   "\n"
                                                   "output:\n"
                                                   "a\n"
                                                   "\n"
                                                   "## keyboard-constants\n"
                                                   "Keys.\n"
                                                   "example:\n"
                                                   "x = KEY_A\n"
                                                   "%% TiledProperty\n"
                                                   "A property.\n"
                                                   "field Name: Its name.\n"
                                                   "field Value: Its value\n"
                                                   "Read with `ToInt`.\n"
                                                   "example:\n"
                                                   "Dim p As TiledProperty\n"));
    ASSERT_EQ(text.Groups.size(), 1u);
    EXPECT_EQ(text.Groups[0].Title, QStringLiteral("Strings"));
    ASSERT_EQ(text.Groups[0].Entries.size(), 1u);
    const HelpEntry& entry = text.Groups[0].Entries[0];
    EXPECT_EQ(entry.Name, QStringLiteral("Left$"));
    // "Gives the first" and "characters." join with one space; the backticks are kept as written.
    EXPECT_EQ(entry.Paragraphs,
              (QStringList{QStringLiteral("Gives the first characters."), QStringLiteral("Second `paragraph`.")}));
    // The example ends at the blank line, and the note line inside it is left out.
    EXPECT_EQ(entry.Example, QStringLiteral("DebugPrint Left$(\"ab\", 1)"));
    EXPECT_EQ(entry.Output, QStringLiteral("a"));
    ASSERT_EQ(text.ConstantPages.size(), 1u);
    EXPECT_EQ(text.ConstantPages[0].Name, QStringLiteral("keyboard-constants"));
    // A page without "output:" has empty Output.
    EXPECT_EQ(text.ConstantPages[0].Output, QString());
    ASSERT_EQ(text.RecordPages.size(), 1u);
    const HelpEntry& record = text.RecordPages[0];
    EXPECT_EQ(record.Name, QStringLiteral("TiledProperty"));
    // Each field line is split at ": " into name and meaning, and the meaning is kept as written,
    // with or without a final period.
    EXPECT_EQ(record.Fields,
              (std::vector<std::pair<QString, QString>>{{QStringLiteral("Name"), QStringLiteral("Its name.")},
                                                        {QStringLiteral("Value"), QStringLiteral("Its value")}}));
    // A text line after the fields starts a paragraph of its own.
    EXPECT_EQ(record.Paragraphs, (QStringList{QStringLiteral("A property."), QStringLiteral("Read with `ToInt`.")}));
}

// Each malformed text must throw HelpTextError with exactly this message, which carries a line
// number counted from 1. A missing description or example is reported at the entry's "@@" line,
// while a misplaced "output:" or field is reported at its own line.
TEST(SystemFunctionHelpText, RefusesEntriesThatWouldMakeAnIncompletePage) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"@@ Cls\nClears.\nexample:\nCls\n", "line 1: entry before the first group"},
        {"== G\n@@ Cls\nexample:\nCls\n", "line 2: Cls has no description"},
        {"== G\n@@ Cls\nClears.\n", "line 2: Cls has no example"},
        {"== G\n@@ Cls\nClears.\noutput:\nx\n", "line 4: output without an example"},
        {"== G\nstray text\n", "line 2: text outside an entry"},
        {"== G\n@@ Cls\nClears.\nfield X: y\n", "line 4: a field outside a record entry"},
        {"%% TiledMap\nA map.\nfield Width\n", "line 3: a field without its meaning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseSystemFunctionHelpText(QString::fromUtf8(c.text));
            // Reached only when parsing did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const HelpTextError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

// Reads only the named enum and ignores the one before it. Written values are kept as written
// ("0x10"), and line and block comments are skipped. An implied value is the previous value plus
// one, in decimal: 0x10 is 16, so AXIS_B gives "17". An enum that is not found gives an empty
// list.
TEST(RuntimeHeaderEnums, ReadsMembersWithWrittenAndImpliedValues) {
    const QString header = QStringLiteral(
        "enum Other { X = 9 };\n"
        "enum ZavikBasicJoyAxis\n{\n    AXIS_A = 0x10, /* first */\n    AXIS_B, // implied\n    AXIS_C = 3\n};\n");
    const auto members = ReadHeaderEnum(header, QStringLiteral("ZavikBasicJoyAxis"));
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].Name, QStringLiteral("AXIS_A"));
    EXPECT_EQ(members[0].Value, QStringLiteral("0x10"));
    EXPECT_EQ(members[1].Name, QStringLiteral("AXIS_B"));
    EXPECT_EQ(members[1].Value, QStringLiteral("17"));
    EXPECT_EQ(members[2].Value, QStringLiteral("3"));
    EXPECT_TRUE(ReadHeaderEnum(header, QStringLiteral("Missing")).empty());
}

}  // namespace
}  // namespace ZavikBasic::HelpGen
