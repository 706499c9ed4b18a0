#include "ProgramGenerator.h"

#include <QStringList>

namespace ZavikBasic::Bench {

namespace {

// One block of about 50 lines; n makes its names unique.
QString Block(int n) {
    const QString s = QString::number(n);
    QString b;
    b += QStringLiteral("' ---- module ") + s + QStringLiteral(" ----\n");
    b += QStringLiteral("Type Enemy") + s + QStringLiteral("\n    Field x#, y#\n    Field name$\n    Field hp% = 0\nEnd Type\n");
    b += QStringLiteral("Enum State") + s + QStringLiteral("\n    Idle\n    Walking = 2\n    Dead = &H10\nEnd Enum\n");
    b += QStringLiteral("Const Speed") + s + QStringLiteral("# = 2.5, Title") + s + QStringLiteral("$ = \"Level \"\"") + s + QStringLiteral("\"\"\"\n");
    b += QStringLiteral("Dim grid") + s + QStringLiteral("%(16, 16), names") + s + QStringLiteral("$()\n");
    b += QStringLiteral("Function Distance") + s + QStringLiteral("#(ax#, ay#, bx#, by#)\n");
    b += QStringLiteral("    Local dx# = bx - ax\n").replace(QStringLiteral("Local"), QStringLiteral("Dim"));
    b += QStringLiteral("    Dim dy# = by - ay\n    Return Sqrt(dx * dx + dy * dy)\nEnd Function\n");
    b += QStringLiteral("Sub Update") + s + QStringLiteral("(e As Enemy") + s + QStringLiteral(", dt#)\n");
    b += QStringLiteral("    If e.hp <= 0 Then\n        Return\n    ElseIf e.hp < 10 And KeyDown(KEY_SPACE) Then\n");
    b += QStringLiteral("        e.x = e.x + Speed") + s + QStringLiteral(" * dt\n    Else\n        e.y = e.y - (Speed") + s + QStringLiteral(" / 2) * dt ' drift\n    End If\n");
    b += QStringLiteral("    For i% = 0 To 15 Step 1\n        For j% = 0 To 15\n            grid") + s + QStringLiteral("[i, j] = (i * 16 + j) Mod 7\n        Next j\n    Next\n");
    b += QStringLiteral("    Select e.hp\n        Case 0\n            DebugPrint \"dead\"\n        Case 1, 2 To 5\n            DebugPrint \"low \" + Str(e.hp)\n        Case Else\n            DebugPrint Upper$(e.name)\n    End Select\nEnd Sub\n");
    b += QStringLiteral("count") + s + QStringLiteral("% = 0\nWhile count") + s + QStringLiteral(" < 10\n    count") + s + QStringLiteral(" = count") + s + QStringLiteral(" + 1\nWend\n");
    b += QStringLiteral("Repeat\n    count") + s + QStringLiteral(" = count") + s + QStringLiteral(" - 1\nUntil count") + s + QStringLiteral(" <= 0 Or Not True\n");
    b += QStringLiteral("Do While MouseX() > 0\n    Exit") + s + QStringLiteral(":\nLoop\n");
    b += QStringLiteral("total# = Distance") + s + QStringLiteral("(1, 2, MouseX(), MouseY()) + _\n        Min(3, 4) ^ 2\n");
    return b;
}

}  // namespace

QString GenerateProgram(int lineCount) {
    QString program;
    const int blockLines = int(Block(0).count(QLatin1Char('\n')));
    for (int n = 0; n * blockLines < lineCount; ++n) program += Block(n);
    return program;
}

}  // namespace ZavikBasic::Bench
