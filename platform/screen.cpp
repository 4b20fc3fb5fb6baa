/*
 * Reports the primary screen's size and a window's usable screen area, each through its own seam,
 * so tests can supply fixed geometry.
 */
#include "screen.h"

#include "seam.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace platform {
namespace {

QSize primaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, for example before one is attached, this returns an invalid QSize of
    // -1 × -1.
    return screen ? screen->geometry().size() : QSize();
}

Seam<QSize()>& screenSeam() {
    static Seam<QSize()> seam(primaryScreenSize);
    return seam;
}

QRect windowsScreenArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    // availableGeometry leaves out areas the window system reserves, such as panels. With no
    // screen, this returns a null QRect.
    return screen ? screen->availableGeometry() : QRect();
}

Seam<QRect(const QWidget&)>& areaSeam() {
    static Seam<QRect(const QWidget&)> seam(windowsScreenArea);
    return seam;
}

} // namespace

QSize screenSize() {
    return screenSeam()();
}

ScreenSizeSource setScreenSizeSource(ScreenSizeSource source) {
    return screenSeam().replace(std::move(source));
}

QRect availableScreenArea(const QWidget& window) {
    return areaSeam()(window);
}

ScreenAreaSource setScreenAreaSource(ScreenAreaSource source) {
    return areaSeam().replace(std::move(source));
}

} // namespace platform
