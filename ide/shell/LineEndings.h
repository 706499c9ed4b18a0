#pragma once
// Line endings kept line by line. The editor holds LF only; a document remembers the
// ending each line had in its file (LF, CR LF or a lone CR) and writes every line back
// with its own ending. Lines the user changed keep the ending of the line they replaced;
// a line the user added takes the ending of the line it was split from.

#include <QString>
#include <vector>

namespace ZavikBasic::Ide {

enum class LineEndingStyle { Lf, CrLf, Cr };

// A text with the endings of its lines: Text has LF endings only, and Endings holds one
// style for each LF of Text, in order (the last line, after the last LF, has none).
struct TextWithLineEndings {
    QString Text;
    std::vector<LineEndingStyle> Endings;

    // The style of the first ending; Lf when there is none.
    LineEndingStyle FirstEnding() const { return Endings.empty() ? LineEndingStyle::Lf : Endings.front(); }
};

// Splits a text on CR LF, LF and lone CR.
TextWithLineEndings SplitLineEndings(const QString& text);

// The text with each LF replaced by its line's ending.
QString JoinLineEndings(const TextWithLineEndings& text);

// The endings for a new editor text, carried over from the text they were known for:
// lines found unchanged keep theirs; changed lines take those of the lines they replaced,
// in order; added lines take the ending of the line above (the line they were split
// from), or of the line below at the top; with nothing to go by, the first ending.
TextWithLineEndings CarryLineEndings(const TextWithLineEndings& known, const QString& editorText);

// CR LF and lone CR become LF.
QString ToEditorText(const QString& text);

}  // namespace ZavikBasic::Ide
