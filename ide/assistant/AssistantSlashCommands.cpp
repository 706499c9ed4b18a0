// The local commands that answer without a model.
#include "IdeAssistantSession.h"

namespace ZavikBasic::Ide::Assistant {

namespace {

// The command word in any letter case, followed by its required blank.
bool TakeCommand(const QString& prompt, QLatin1StringView command, QString& rest) {
    // The command word includes its trailing blank, so a bare "/read" or "/readme" does not match.
    // The rest is everything after the blank, untrimmed.
    if (!prompt.startsWith(command, Qt::CaseInsensitive)) return false;
    rest = prompt.mid(command.size());
    return true;
}

}  // namespace

// The prompt is tried against /read, /search, /replace and /run in turn; absent means it is none
// of them. Permission checks come before parsing, so a disabled edit gets the notice even when its
// syntax is wrong.
std::optional<QString> IdeAssistantSession::TryProcessSlashCommand(const QString& trimmedPrompt, bool allowEdits,
                                                                   bool allowCommands) {
    QString rest;
    if (TakeCommand(trimmedPrompt, QLatin1StringView("/read "), rest)) {
        return m_operations->ReadFile(rest.trimmed());
    }
    if (TakeCommand(trimmedPrompt, QLatin1StringView("/search "), rest)) {
        rest = rest.trimmed();
        // The first space splits the glob from the text, so the glob cannot hold spaces while the
        // search text can.
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        if (space < 0) return QStringLiteral("Usage: /search <path-glob-or-*> <text>");
        return ExecuteSearch(rest.left(space).trimmed(), rest.mid(space + 1).trimmed());
    }
    if (TakeCommand(trimmedPrompt, QLatin1StringView("/replace "), rest)) {
        if (!allowEdits) return QStringLiteral("Edit tools are disabled. Enable 'Edits' in the assistant options.");
        const QString usage = QStringLiteral("Usage: /replace <path> <old> => <new>");
        rest = rest.trimmed();
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        if (space < 0) return usage;
        const QString path = rest.left(space).trimmed();
        const QString texts = rest.mid(space + 1);
        // Only the first "=>" splits. "/replace a.bas x => y => z" gives old "x" and new "y => z".
        const qsizetype arrow = texts.indexOf(QStringLiteral("=>"));
        if (arrow < 0) return usage;
        const QString oldText = texts.left(arrow).trimmed();
        const QString newText = texts.mid(arrow + 2).trimmed();
        // An empty new text is accepted, which deletes the old one.
        if (oldText.isEmpty()) return QStringLiteral("The <old> value cannot be empty.");
        return m_operations->ReplaceInFile(path, oldText, newText);
    }
    if (TakeCommand(trimmedPrompt, QLatin1StringView("/run "), rest)) {
        if (!allowCommands) return QStringLiteral("Command tools are disabled. Enable 'Cmd' in the assistant options.");
        return m_operations->RunCommand(rest.trimmed());
    }
    return std::nullopt;
}

}  // namespace ZavikBasic::Ide::Assistant
