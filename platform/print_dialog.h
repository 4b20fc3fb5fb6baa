// The system's print dialog, run through a runner that tests can replace.
#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace platform {

// Runs the dialog modally on the printer: true once the user has chosen to print, the printer
// then set up as chosen; false when the user cancels.
using PrintDialogRunner = std::function<bool(QPrinter&)>;

bool runPrintDialog(QPrinter& printer);

// Installs a runner and returns the one it replaces; an empty runner restores the real dialog.
PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner);

} // namespace platform
