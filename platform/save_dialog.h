// The save-picture dialog, run through a runner that tests can replace.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace platform {

struct SaveDialogSettings {
    QString defaultSuffix; // added to a name typed without an extension
    QString nameFilter;    // e.g. "Bitmaps (*.bmp)"
    QString proposedName;
    bool picturePreview = true; // the preview pane beside the file list; off for other files
};

// Runs the dialog modally: the chosen file as a full path, or nothing when the user cancels.
// Choosing an existing file asks the user to confirm replacing it; a typed name with a double
// quote is refused with a message and the dialog stays open.
using SaveDialogRunner = std::function<std::optional<QString>(const SaveDialogSettings&)>;

std::optional<QString> runSaveDialog(const SaveDialogSettings& settings);

// The dialog that the real runner shows: Qt's own save dialog with the settings, and, unless
// the settings turn it off, beside its file list a preview of the picture file selected in it
// (scaled to fit, empty for any other file). Made apart from running it so that tests can look
// at it.
std::unique_ptr<QFileDialog> makeSaveDialog(const SaveDialogSettings& settings,
                                            QWidget* parent = nullptr);

// Installs a runner and returns the one it replaces; an empty runner restores the real dialog.
SaveDialogRunner setSaveDialogRunner(SaveDialogRunner runner);

} // namespace platform
