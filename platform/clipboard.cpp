/*
 * Puts a picture or plain text on the system clipboard in its Clipboard mode, not the mouse
 * selection, replacing its contents.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void copyImageToClipboard(const QImage& image) {
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

void copyTextToClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace platform
