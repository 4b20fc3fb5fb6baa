/*
 * One action owned by the window holds both shortcuts; its window-wide context lets any focused
 * child widget trigger the close.
 */
#include "window_keys.h"

#include <QAction>
#include <QWidget>

namespace platform {

void closeOnEscapeAndCtrlW(QWidget& window) {
    auto* close = new QAction(&window);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    close->setShortcutContext(Qt::WindowShortcut);
    window.addAction(close);
    QObject::connect(close, &QAction::triggered, &window, &QWidget::close);
}

} // namespace platform
