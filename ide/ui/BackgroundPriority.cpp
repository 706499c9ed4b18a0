#include "BackgroundPriority.h"

#include <QCoreApplication>
#include <QEvent>

namespace ZavikBasic::Ide {

namespace {

const QEvent::Type RunActionEvent = QEvent::Type(QEvent::registerEventType());

// Lives as a child of the context until its action has run.
class BackgroundAction : public QObject {
public:
    BackgroundAction(QObject* context, std::function<void()> action) : QObject(context), m_action(std::move(action)) {}

    bool event(QEvent* event) override {
        if (event->type() != RunActionEvent) return QObject::event(event);
        deleteLater();
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

}  // namespace

void PostAtBackgroundPriority(QObject* context, std::function<void()> action) {
    QCoreApplication::postEvent(new BackgroundAction(context, std::move(action)), new QEvent(RunActionEvent),
                                Qt::LowEventPriority);
}

}  // namespace ZavikBasic::Ide
