#pragma once
// Work posted to the UI thread at background priority: it runs after the events already
// waiting (layout and paint first). Dropped when its context object is destroyed first.

#include <QObject>
#include <functional>

namespace ZavikBasic::Ide {

void PostAtBackgroundPriority(QObject* context, std::function<void()> action);

}  // namespace ZavikBasic::Ide
