// The keys that every window of the program beside the main one answers.
#pragma once

class QWidget;

namespace platform {

// Esc and Ctrl+W close the window, from whichever of its widgets has the focus.
void closeOnEscapeAndCtrlW(QWidget& window);

} // namespace platform
