/*
 * Builds Qt's non-native open dialog and runs it through a replaceable seam. runOpenDialog calls
 * the installed runner. The real runner gets its dialog from makeOpenDialog, which tests can also
 * call to inspect the dialog without running it.
 */
#include "open_dialog.h"

#include "seam.h"

#include <QApplication>
#include <QFileDialog>

#include <utility>

namespace platform {
namespace {

QStringList runFileDialog(const OpenDialogSettings& settings) {
    // Parented to the active window, but owned by the unique_ptr, so it is deleted when the
    // function returns.
    const std::unique_ptr<QFileDialog> dialog =
        makeOpenDialog(settings, QApplication::activeWindow());
    // selectedFiles() is filled even after a cancel: only an accepted dialog gives names.
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles();
}

Seam<QStringList(const OpenDialogSettings&)>& dialogSeam() {
    static Seam<QStringList(const OpenDialogSettings&)> seam(runFileDialog);
    return seam;
}

} // namespace

std::unique_ptr<QFileDialog> makeOpenDialog(const OpenDialogSettings& settings, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, settings.title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // setOptions replaces every option, so it must come before setOption adds ShowDirsOnly; the
    // other order would clear ShowDirsOnly.
    dialog->setOptions(QFileDialog::DontUseNativeDialog);
    if (settings.folder) {
        // Folder mode selects one directory, lists only directories, and sets no name filter.
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFiles);
        // The caller's filter comes first and so is the one selected; "Все файлы (*)" lets the
        // user show every file.
        dialog->setNameFilters({settings.nameFilter, QStringLiteral("Все файлы (*)")});
    }
    return dialog;
}

QStringList runOpenDialog(const OpenDialogSettings& settings) {
    return dialogSeam()(settings);
}

OpenDialogRunner setOpenDialogRunner(OpenDialogRunner runner) {
    return dialogSeam().replace(std::move(runner));
}

} // namespace platform
