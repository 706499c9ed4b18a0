// Arrays: checked indexing of fixed, runtime-managed and parameter arrays, ArrayLen, array
// arguments, the runtime-managed arrays' declarations, resizes, image pixel calls and release.

#include "CEmitterTestSupport.h"

using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;

namespace {

const char* const ArraySource = R"(Sub Grid(p%(,))
    p%[1, 2] = 5
    Row p%[1]
End Sub
Sub Row(r%())
    r%[0] = ArrayLen(r%)
End Sub
Sub Local(k%)
    Dim buf%()
    Resize buf%, k%
    buf%[0] = ArrayLen(buf%, k%)
    LoadImagePixels 1, buf%
    UpdateImagePixels 1, buf%
End Sub
Dim a%(3, 4)
Dim v%(5)
Grid a%
Row a%[1]
Row v%
n% = ArrayLen(a%, 1) + ArrayLen(a%)
a%[1, 2] = v%[n%]
)";

TEST(CEmitterIndexTest, EveryIndexOfAFixedArrayIsChecked) {
    const QString c = EmitSource(ArraySource);
    // Each index is wrapped as IndexInRange(index, length, name, dimension, file, line, column). A
    // fixed dimension's length comes from a sizeof ratio: for a%(3, 4), sizeof(a_) / sizeof(a_[0])
    // is 3 and sizeof(a_[0]) / sizeof(a_[0][0]) is 4.
    EXPECT_THAT(c, ContainsText(QStringLiteral(
                       "    a_[ZavikBasicRuntime_IndexInRange(1, ((long long)(sizeof(a_) / sizeof(a_[0]))), \"a%\", 0, "
                       "\"<editor>\", 21, 1)][ZavikBasicRuntime_IndexInRange(2, ((long long)(sizeof(a_[0]) / "
                       "sizeof(a_[0][0]))), \"a%\", 1, \"<editor>\", 21, 1)] = v_[ZavikBasicRuntime_IndexInRange(n_, "
                       "((long long)(sizeof(v_) / sizeof(v_[0]))), \"v%\", 0, \"<editor>\", 21, 1)];\n")));
}

TEST(CEmitterIndexTest, AParameterArrayIsOneBlockAddressedByOffsets) {
    const QString c = EmitSource(ArraySource);
    // A two-dimensional parameter is one flat block, so p%[1, 2] is read as (p_ + 1 * length1)[2],
    // with both indices checked against the lengths passed in.
    EXPECT_THAT(
        c, ContainsText(QStringLiteral(
               "    (p_ + (ZavikBasicRuntime_IndexInRange(1, __zavik_basic_len_p__0, \"p%\", 0, \"<editor>\", 2, 5)) "
               "* (__zavik_basic_len_p__1))[ZavikBasicRuntime_IndexInRange(2, __zavik_basic_len_p__1, \"p%\", 1, "
               "\"<editor>\", 2, 5)] = 5;\n")));
    // One index applied: the row passed on is the block from that row's offset.
    EXPECT_THAT(
        c,
        ContainsText(QStringLiteral(
            "    Row((p_ + (ZavikBasicRuntime_IndexInRange(1, __zavik_basic_len_p__0, \"p%\", 0, \"<editor>\", 3, 5)) "
            "* (__zavik_basic_len_p__1)), __zavik_basic_len_p__1);\n")));
}

// A Double index goes through ToInteger before the range check.
TEST(CEmitterIndexTest, AnIndexIsConvertedToAnInteger) {
    const QString c = EmitSource("Dim v%(5)\nd# = 1.5\nv%[d#] = 1\n");
    EXPECT_THAT(
        c, ContainsText(QStringLiteral("    v_[ZavikBasicRuntime_IndexInRange(ZavikBasicRuntime_ToInteger(d_), ")));
}

TEST(CEmitterArrayArgumentTest, FixedArraysPassTheirFirstElementAndLengths) {
    const QString c = EmitSource(ArraySource);
    // Passing the whole of a% sends its first element and the lengths 3 and 4, which matches the
    // (pointer, length0, length1) parameters checked above.
    EXPECT_THAT(c, ContainsText(QStringLiteral(
                       "    Grid(&a_[0][0], ((long long)(sizeof(a_) / sizeof(a_[0]))), ((long long)(sizeof(a_[0]) / "
                       "sizeof(a_[0][0]))));\n")));
    EXPECT_THAT(
        c, ContainsText(QStringLiteral(
               "    Row(a_[ZavikBasicRuntime_IndexInRange(1, ((long long)(sizeof(a_) / sizeof(a_[0]))), \"a%\", 0, "
               "\"<editor>\", 18, 1)], ((long long)(sizeof(a_[0]) / sizeof(a_[0][0]))));\n")));
    // A whole one-dimensional array is passed by name with its length, and no index is checked.
    EXPECT_THAT(c, ContainsText(QStringLiteral("    Row(v_, ((long long)(sizeof(v_) / sizeof(v_[0]))));\n")));
}

TEST(CEmitterArrayArgumentTest, AnArrayOfAnotherElementTypeIsRefused) {
    const auto error = EmitError("Sub S(items())\nEnd Sub\nDim a%(3)\nS a%\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Text(),
              QStringLiteral("argument array element type does not match expected parameter type 'Unknown'"));
    EXPECT_EQ(error->LineNumber(), 4);
    // An enumeration's values are integers.
    EXPECT_FALSE(EmitError("Enum E\n    A\nEnd Enum\nSub S(items%())\nEnd Sub\nDim a(3) As E\nS a\n").has_value());
}

TEST(CEmitterArrayLenTest, TotalsLiteralDimensionsAndCheckedDimensions) {
    const QString c = EmitSource(ArraySource);
    // With a dimension, ArrayLen gives that dimension's length; without one, it gives the total
    // element count. So for a%(3, 4) this is 4 + 12.
    EXPECT_THAT(c, ContainsText(QStringLiteral("    n_ = (((long long)(sizeof(a_[0]) / sizeof(a_[0][0]))) + ((long "
                                               "long)(sizeof(a_) / sizeof(a_[0][0]))));\n")));
    // In a routine, ArrayLen of an array parameter reads the passed length directly, with no
    // check.
    EXPECT_THAT(
        c, ContainsText(QStringLiteral(
               "    r_[ZavikBasicRuntime_IndexInRange(0, __zavik_basic_len_r__0, \"r%\", 0, \"<editor>\", 6, 5)] = "
               "(__zavik_basic_len_r__0);\n")));
    // A dimension that is not a literal is checked against the rank at run time.
    EXPECT_THAT(c, ContainsText(QStringLiteral(
                       "((long long)((long long[]){ __zavik_basic_len_buf_ }[ZavikBasicRuntime_DimensionInRange(k_, 1, "
                       "\"buf%\", \"<editor>\", 11, 5)]))")));
    const QString twoDimensions = EmitSource("Dim g%(2, 3)\nk% = 1\nn% = ArrayLen(g%, k%)\n");
    // For a dimension held in a variable, the lengths {2, 3} form a compound literal.
    // DimensionInRange checks k% against rank 2 before that literal is indexed.
    EXPECT_THAT(twoDimensions,
                ContainsText(QStringLiteral(
                    "    n_ = ((long long)((long long[]){ ((long long)(sizeof(g_) / sizeof(g_[0]))), "
                    "((long long)(sizeof(g_[0]) / sizeof(g_[0][0]))) }[ZavikBasicRuntime_DimensionInRange(k_, "
                    "2, \"g%\", \"<editor>\", 3, 1)]));\n")));
}

TEST(CEmitterResizableArrayTest, ALocalRuntimeManagedArrayIsSizedUsedAndReleased) {
    const QString c = EmitSource(ArraySource);
    // A local Dim first declares a NULL pointer with a zero length. Its ResizeArray to 0 carries
    // column 9, where the name stands, and the later Resize sets the length to k_.
    EXPECT_THAT(c,
                ContainsText(Lines(
                    {"    long long* buf_ = NULL;", "    long long __zavik_basic_len_buf_ = 0;",
                     "    ZavikBasicRuntime_ResizeArray((void**)&buf_, sizeof(long long), &__zavik_basic_len_buf_, 0, "
                     "\"buf%\", \"<editor>\", 9, 9);",
                     "    ZavikBasicRuntime_Statement(\"<editor>\", 9, 5);",
                     "    ZavikBasicRuntime_Statement(\"<editor>\", 10, 5);",
                     "    ZavikBasicRuntime_ResizeArray((void**)&buf_, sizeof(long long), &__zavik_basic_len_buf_, k_, "
                     "\"buf%\", \"<editor>\", 10, 5);"})));
    // LoadImagePixels gets the addresses of the pointer and the length so that it can replace
    // them, while UpdateImagePixels gets their values. The array is freed just before the
    // routine's exit label.
    EXPECT_THAT(
        c,
        ContainsText(Lines(
            {"    ZavikBasicRuntime_LoadImagePixels(1, (void**)&buf_, &__zavik_basic_len_buf_, \"buf%\", \"<editor>\", "
             "12, 5);",
             "    ZavikBasicRuntime_Statement(\"<editor>\", 13, 5);",
             "    ZavikBasicRuntime_UpdateImagePixels(1, buf_, __zavik_basic_len_buf_, \"buf%\", \"<editor>\", 13, 5);",
             "    ZavikBasicRuntime_FreeArray((void**)&buf_, &__zavik_basic_len_buf_);", "__zavik_basic_exit_3:"})));
}

TEST(CEmitterResizableArrayTest, ABlocksRuntimeManagedArraysAreReleasedAtItsEnd) {
    // Inside a block the declarations are indented a further level, and string elements are sized
    // by sizeof(const char*).
    const QString c = EmitSource("If True Then\n    Dim items$(4)\n    Resize items$, 8\nEnd If\n");
    EXPECT_THAT(
        c,
        ContainsText(Lines(
            {"        const char** items_ = NULL;", "        long long __zavik_basic_len_items_ = 0;",
             "        ZavikBasicRuntime_ResizeArray((void**)&items_, sizeof(const char*), &__zavik_basic_len_items_, "
             "4, \"items$\", \"<editor>\", 2, 9);"})));
    // The release comes right before the block's closing brace, so the array does not outlive the
    // If.
    EXPECT_THAT(c, ContainsText(Lines(
                       {"        ZavikBasicRuntime_FreeArray((void**)&items_, &__zavik_basic_len_items_);", "    }"})));
}

TEST(CEmitterResizableArrayTest, FieldArraysResizeThroughTheirObject) {
    const QString c = EmitSource(
        "Type Bag\n    Field items%()\nEnd Type\nDim b As Bag\nb = New Bag\nResize b.items%, 3\nn% = "
        "ArrayLen(b.items%)\n");
    // A field array is reached through NotNull(b) twice: once for the pointer and once for the
    // length field.
    EXPECT_THAT(
        c, ContainsText(QStringLiteral(
               "    ZavikBasicRuntime_ResizeArray((void**)&((Bag*)ZavikBasicRuntime_NotNull(b, \"Bag\", \"<editor>\", "
               "6, 1))->items_, sizeof(long long), &((Bag*)ZavikBasicRuntime_NotNull(b, \"Bag\", \"<editor>\", "
               "6, 1))->__zavik_basic_len_items_, 3, \"items%\", \"<editor>\", 6, 1);\n")));
    // ArrayLen of a runtime-managed field reads its length field through the checked object.
    EXPECT_THAT(c, ContainsText(QStringLiteral("    n_ = (((Bag*)ZavikBasicRuntime_NotNull(b, \"Bag\", \"<editor>\", "
                                               "7, 1))->__zavik_basic_len_items_);\n")));
}

TEST(CEmitterResizableArrayTest, TiledMapArraysAreRuntimeManaged) {
    const QString c = EmitSource("Dim m As TiledMap\nm = LoadTiledMap(\"level.json\")\nn% = ArrayLen(m.Layers)\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    m = ZavikBasicRuntime_LoadTiledMap(\"level.json\");\n")));
    // The header's TiledMap length field is named without the trailing underscore that user fields
    // such as items_ get.
    EXPECT_THAT(c, ContainsText(QStringLiteral(
                       "    n_ = (((TiledMap*)ZavikBasicRuntime_NotNull(m, \"TiledMap\", \"<editor>\", 3, 1))->"
                       "__zavik_basic_len_Layers);\n")));
}

TEST(CEmitterResizableArrayTest, ImagePixelsNeedIntegerElements) {
    // An untyped element type is refused here, because the pixel calls need Integer elements.
    const auto error = EmitError("Dim px()\nLoadImagePixels 1, px\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(
        error->Text(),
        QStringLiteral("system function 'LoadImagePixels' expects an array reference with element type 'Integer'"));
}

}  // namespace
