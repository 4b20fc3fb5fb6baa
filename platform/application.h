// The application object: runs the event loop and shows any error that escapes a handler.
#pragma once

#include <QApplication>
#include <QTranslator>

#include <exception>

namespace platform {

// The standard error report: a message box with the error's text.
void reportError(const std::exception& error);
void reportError(const QString& text);

// Runs the body of one of our event handlers and shows any exception that leaves it by the
// standard error report, here, so that it never unwinds through Qt's event delivery or signal
// emission (Qt's frames are not exception-safe).
template <typename Body> void runHandler(Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        reportError(error);
    } catch (...) {
        reportError(QString());
    }
}

// A handler of a window bound to that window, guarded as runHandler does: the form to use where
// the handler is connected to a signal.
template <typename Window> auto guarded(Window* window, void (Window::*handler)()) {
    return [window, handler] { runHandler([&] { (window->*handler)(); }); };
}

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    // Delivers events as QApplication does, but an exception that escapes the delivery is shown
    // by the error report and the loop goes on, instead of unwinding through the event loop.
    // Our handlers catch their own (runHandler); this is the last resort for Qt's own code.
    bool notify(QObject* receiver, QEvent* event) override;

    // Drops the mouse press being delivered, if there is one. A modal box opened by the focus
    // change of a click takes that click's release; the press alone, delivered after the box
    // has closed, would leave the clicked button held down.
    static void dropPressInDelivery();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool deliver(QObject* receiver, QEvent* event);

    QEvent* m_pressInDelivery = nullptr;
    QEvent* m_droppedPress = nullptr;
    // Qt's own texts (dialog buttons, the file dialog, edit menus) in Russian, like the rest.
    QTranslator m_qtTexts;
};

} // namespace platform
