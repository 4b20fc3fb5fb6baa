// The system clipboard: pictures and plain text.
#pragma once

#include <QImage>
#include <QString>

namespace platform {

// Replaces whatever the clipboard held with the picture; other programs can paste it as long
// as this program runs.
void copyImageToClipboard(const QImage& image);

// Replaces whatever the clipboard held with the text.
void copyTextToClipboard(const QString& text);

} // namespace platform
