/*
 * A frameless, always-on-top splash window, centred on the primary screen, that closes after five
 * seconds or on a left click. It shows the application-start cursor while it is up and restores
 * the default cursor when it closes. Because closing also deletes it, each way of ending it goes
 * through closeEvent.
 */
#include "HelloUnit.h"

#include "platform/application.h"
#include "platform/screen_cursor.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

THelloForm::THelloForm(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    ui.setupUi(this);
    // Closing frees the splash, so nothing may use it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(400, 300);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    Timer1.setInterval(5000);
    connect(&Timer1, &QTimer::timeout, this, platform::guarded(this, &THelloForm::Timer1Timer));
    Timer1.start();
    FormCreate();
}

void THelloForm::FormCreate() {
    platform::setScreenCursor(platform::ScreenCursor::AppStart);
}

void THelloForm::mousePressEvent(QMouseEvent* event) {
    // A click is the left button; the others leave the splash up.
    if (event->button() == Qt::LeftButton)
        FormClick();
}

void THelloForm::FormClick() {
    close();
}

void THelloForm::Timer1Timer() {
    Timer1.stop();
    close();
}

void THelloForm::closeEvent(QCloseEvent* event) {
    // The cursor is restored through runHandler so that a failure cannot escape the event handler,
    // and the close is accepted either way.
    platform::runHandler([this] { FormClose(); });
    event->accept();
}

void THelloForm::FormClose() {
    platform::setScreenCursor(platform::ScreenCursor::Default);
}
