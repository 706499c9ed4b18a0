/*
 * Builds a synthetic source program by repeating one module template: Module(n) emits a type,
 * enum, constants, globals, a function and a sub with loops and Select, plus top-level statements,
 * and every name gets n as a suffix so that modules do not collide. GenerateProgram counts the
 * lines of Module(0) and appends modules 0, 1, 2 and so on until the requested line count is
 * reached or passed. Only names change with n, so every module has the same number of lines, and
 * the result can exceed the request by up to one module minus a line.
 */
#include "ProgramGenerator.h"

#include <QStringList>

namespace ZavikBasic::Bench {

namespace {

// About fifty lines of typical game code; n makes the names unique.
QString Module(int n) {
    // s is appended to every type, enum, constant, global, routine and label name.
    const QString s = QString::number(n);
    QString m;
    m += QStringLiteral("' ---- module ") + s + QStringLiteral(" ----\n");
    m += QStringLiteral("Type Enemy") + s +
         QStringLiteral("\n    Field x#, y#, vx#, vy#\n    Field name$, hp%\n    Field path%(8)\nEnd Type\n");
    m += QStringLiteral("Enum State") + s + QStringLiteral("\n    Idle\n    Walking = 2\n    Dead = &H10\nEnd Enum\n");
    // The doubled quotes are escaped quotes inside the literal. For n = 3 the line reads: Const
    // Speed3# = 2.5, Title3$ = "Level ""3""".
    m += QStringLiteral("Const Speed") + s + QStringLiteral("# = 2.5, Title") + s + QStringLiteral("$ = \"Level \"\"") +
         s + QStringLiteral("\"\"\"\n");
    m += QStringLiteral("Dim grid") + s + QStringLiteral("%(16, 16), names") + s + QStringLiteral("$(), count") + s +
         QStringLiteral("%\n");
    m += QStringLiteral("Function Distance") + s + QStringLiteral("#(ax#, ay#, bx#, by#)\n");
    m += QStringLiteral("    Dim dx#, dy#\n");
    m += QStringLiteral("    dx = bx - ax\n    dy = by - ay\n    Return Sqrt(dx * dx + dy * dy)\nEnd Function\n");
    m += QStringLiteral("Sub Update") + s + QStringLiteral("(e As Enemy") + s + QStringLiteral(", dt#)\n");
    m += QStringLiteral("    If e.hp% <= 0 Then\n        Return\n    ElseIf e.hp% < 10 And KeyDown(32) Then\n");
    m += QStringLiteral("        e.x# = e.x# + Speed") + s +
         QStringLiteral(" * dt\n    Else\n        e.y# = e.y# - (Speed") + s +
         QStringLiteral(" / 2) * dt ' drift\n    End If\n");
    // The inner Next names its variable and the outer one does not, so both forms appear.
    m += QStringLiteral("    For i% = 0 To 15 Step 1\n        For j% = 0 To 15\n            grid") + s +
         QStringLiteral("[i, j] = (i * 16 + j) Mod 7\n        Next j%\n    Next\n");
    m += QStringLiteral(
        "    Select e.hp%\n        Case 0\n            DebugPrint \"dead\"\n        Case 1, 2 To 5\n"
        "            DebugPrint \"low \" + Str(e.hp%)\n        Case Else\n            DebugPrint Upper$(e.name$)\n"
        "    End Select\nEnd Sub\n");
    m += QStringLiteral("Function Describe") + s + QStringLiteral("$(e As Enemy") + s +
         QStringLiteral(", mode As State") + s + QStringLiteral(")\n");
    m += QStringLiteral("    Dim label$, total%, k%, best#\n    Dim scores%(4)\n    label = e.name$ + \": \"\n");
    m += QStringLiteral(
        "    For k = 0 To 3\n        scores[k] = e.path%[k] * 2\n        total = total + scores[k]\n"
        "        If scores[k] > best Then\n            best = scores[k]\n        End If\n    Next\n");
    m += QStringLiteral("    Select mode\n        Case State") + s +
         QStringLiteral(
             ".Idle\n            label = label + \"idle\"\n"
             "        Case State") +
         s +
         QStringLiteral(
             ".Walking\n            label = label + \"walking \" + Str(total)\n"
             "        Case Else\n            label = label + Lower$(Title") +
         s + QStringLiteral(")\n    End Select\n");
    m += QStringLiteral("    Return label + Str(best)\nEnd Function\n");
    m += QStringLiteral("count") + s + QStringLiteral(" = 0\nWhile count") + s + QStringLiteral(" < 10\n    count") +
         s + QStringLiteral(" = count") + s + QStringLiteral(" + 1\nWend\n");
    m += QStringLiteral("Repeat\n    count") + s + QStringLiteral(" = count") + s +
         QStringLiteral(" - 1\nUntil count") + s + QStringLiteral(" <= 0 Or Not True\n");
    // The Goto jumps to a label placed after Loop, so each module has a jump and a label.
    m += QStringLiteral("Do While MouseX() > 0\n    Goto Done") + s + QStringLiteral("\nLoop\nDone") + s +
         QStringLiteral(":\n");
    // The trailing " _" continues the statement on the next physical line, so one logical line
    // spans two.
    m += QStringLiteral("total# = Distance") + s +
         QStringLiteral("#(1, 2, MouseX(), MouseY()) + _\n        Min(3, 4) ^ 2\n");
    m += QStringLiteral("Dim hero") + s + QStringLiteral(" As Enemy") + s + QStringLiteral("\nhero") + s +
         QStringLiteral(" = New Enemy") + s + QStringLiteral("\nhero") + s +
         QStringLiteral(".name$ = \"hero\"\nUpdate") + s + QStringLiteral(" hero") + s +
         QStringLiteral(", 0.5\nDebugPrint Describe") + s + QStringLiteral("$(hero") + s + QStringLiteral(", State") +
         s + QStringLiteral(".Walking)\n");
    m += QStringLiteral("SetDrawColor 255, 128, 0\nDrawRect 10, 20, total, -total / 2\n");
    return m;
}

}  // namespace

// Each module adds blockLines newlines. For example, if blockLines were 50, a request for 20,000
// would give modules 0 to 399, exactly 20,000 lines, and a request for 20,001 would add module
// 400. A request of 0 or less returns an empty string.
QString GenerateProgram(int lineCount) {
    QString program;
    const int blockLines = int(Module(0).count(QLatin1Char('\n')));
    for (int n = 0; n * blockLines < lineCount; ++n) program += Module(n);
    return program;
}

}  // namespace ZavikBasic::Bench
