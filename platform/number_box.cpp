/*
 * Asks for a bounded integer through a seam that starts with QInputDialog. askNumber forwards to
 * whichever sink is installed, and setNumberSink swaps that sink.
 */
#include "number_box.h"

#include "application.h"
#include "message_box.h"
#include "seam.h"

#include <QApplication>
#include <QInputDialog>

#include <utility>

namespace platform {
namespace {

std::optional<int> askWithBox(const QString& text, int minimum, int maximum) {
    bool ok = false;
    // The box opens showing minimum and steps by 1. For example, askNumber(text, 1, 10) starts at
    // 1.
    const int value = QInputDialog::getInt(QApplication::activeWindow(), messageCaption(), text,
                                           minimum, minimum, maximum, 1, &ok);
    Application::dropPressInDelivery();
    // ok stays false when the user cancels or closes the box.
    if (!ok)
        return std::nullopt;
    return value;
}

Seam<std::optional<int>(const QString&, int, int)>& numberSeam() {
    static Seam<std::optional<int>(const QString&, int, int)> seam(askWithBox);
    return seam;
}

} // namespace

std::optional<int> askNumber(const QString& text, int minimum, int maximum) {
    return numberSeam()(text, minimum, maximum);
}

NumberSink setNumberSink(NumberSink sink) {
    return numberSeam().replace(std::move(sink));
}

} // namespace platform
