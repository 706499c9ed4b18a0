#pragma once
// The completion list under the caret: a frameless list over the window that narrows to
// the entries starting with the word typed since it opened. The editor keeps the focus;
// while the list is open it takes the editor's navigation keys, Tab and Enter choose the
// selected entry, Escape closes. It closes itself when the caret leaves the word.

#include "ide/editor/CompletionItems.h"

#include <QFrame>
#include <QStringList>
#include <functional>
#include <vector>

class QKeyEvent;
class QLabel;
class QListWidget;

namespace ZavikBasic::Ide {

class CodeEditor;

class CompletionPopup : public QFrame {
public:
    // items in the order shown; startOffset is where the typed word begins.
    CompletionPopup(CodeEditor* editor, qsizetype startOffset, std::vector<CompletionItem> items);

    // Called once, when the list closes (chosen, escaped or left).
    std::function<void()> Closed;

    // A key the list takes while open: true when it consumed it.
    bool HandleKey(QKeyEvent* event);
    // Replaces the typed word by the selected entry and closes.
    void Commit();
    void Close();

    // The texts shown and the one selected.
    QStringList ShownTexts() const;
    QString SelectedText() const;
    qsizetype StartOffset() const { return m_startOffset; }

    // The theme's brushes, read again at every call.
    void ApplyTheme();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refilter();
    void Reposition();
    void ShowDescription();
    void MoveSelection(int rows);

    CodeEditor* m_editor;
    qsizetype m_startOffset;
    std::vector<CompletionItem> m_items;
    std::vector<const CompletionItem*> m_shown;
    QListWidget* m_list;
    QLabel* m_description;
    bool m_isClosed = false;
};

}  // namespace ZavikBasic::Ide
