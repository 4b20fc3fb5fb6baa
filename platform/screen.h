// The size of the primary screen and the part of a screen that windows may take, through
// sources that tests can replace.
#pragma once

#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

namespace platform {

using ScreenSizeSource = std::function<QSize()>;

// The primary screen's size in pixels, from the installed source.
QSize screenSize();

// Installs a source and returns the one it replaces; an empty source restores the real screen.
ScreenSizeSource setScreenSizeSource(ScreenSizeSource source);

using ScreenAreaSource = std::function<QRect(const QWidget& window)>;

// The available geometry of the screen that shows the window (the screen without the desktop's
// panels and docks), in the desktop's coordinates, from the installed source: where a window
// may be placed and how large it may open.
QRect availableScreenArea(const QWidget& window);

// Installs a source and returns the one it replaces; an empty source restores the real screens.
ScreenAreaSource setScreenAreaSource(ScreenAreaSource source);

} // namespace platform
