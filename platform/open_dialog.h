// The open-files dialog, run through a runner that tests can replace.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace platform {

struct OpenDialogSettings {
    QString title;
    QString nameFilter; // e.g. "Журналы CSV (*.csv)"
    bool folder = false; // asks for one existing folder instead of files
};

// Runs the dialog modally: the existing files (or the folder) chosen, as full paths, or none when the user
// cancels.
using OpenDialogRunner = std::function<QStringList(const OpenDialogSettings&)>;

QStringList runOpenDialog(const OpenDialogSettings& settings);

// The dialog that the real runner shows: Qt's own open dialog for one or more existing files,
// as the save dialogs show Qt's own. Made apart from running it so that tests can look at it.
std::unique_ptr<QFileDialog> makeOpenDialog(const OpenDialogSettings& settings,
                                            QWidget* parent = nullptr);

// Installs a runner and returns the one it replaces; an empty runner restores the real dialog.
OpenDialogRunner setOpenDialogRunner(OpenDialogRunner runner);

} // namespace platform
