/*
 * Runs Qt's print dialog on a caller's printer through a seam that tests can replace.
 */
#include "print_dialog.h"

#include "seam.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {

bool runSystemDialog(QPrinter& printer) {
    // The dialog edits the printer in place, so an accepted dialog leaves the chosen settings on
    // it.
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

Seam<bool(QPrinter&)>& dialogSeam() {
    static Seam<bool(QPrinter&)> seam(runSystemDialog);
    return seam;
}

} // namespace

bool runPrintDialog(QPrinter& printer) {
    return dialogSeam()(printer);
}

PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner) {
    return dialogSeam().replace(std::move(runner));
}

} // namespace platform
