#include "save_dialog.h"

#include "message_box.h"
#include "seam.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

#include <utility>

namespace platform {
namespace {

// Room for the 680 x 242 schematics at about a third of their size.
constexpr QSize previewSize(240, 180);

// Shows the picture in the file scaled down to the preview's size, or nothing when the file is
// not a picture. Only regular files are opened: reading a pipe or a device would never end.
void showPreview(QLabel& preview, const QString& path) {
    preview.clear();
    if (!QFileInfo(path).isFile())
        return;
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return;
    const QSize room = preview.contentsRect().size();
    if (size.width() > room.width() || size.height() > room.height())
        reader.setScaledSize(size.scaled(room, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (!image.isNull())
        preview.setPixmap(QPixmap::fromImage(image));
}

void addPreview(QFileDialog& dialog) {
    // Qt's own dialog lays out its controls on a grid with the file list in row 1.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    auto* box = new QGroupBox(QStringLiteral("Просмотр"), &dialog);
    auto* preview = new QLabel(box);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(previewSize);
    preview->setAlignment(Qt::AlignCenter);
    // As wide as the picture it shows: the file list keeps the rest of the dialog's width.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(box);
    column->addWidget(preview);
    column->addStretch();
    grid->addWidget(box, 1, grid->columnCount());
    // Wider by the pane, so that the file list keeps its usual room.
    dialog.resize(dialog.sizeHint());
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { showPreview(*preview, path); });
}

// Qt's dialog reads a typed name with a double quote as a list of quoted names and would save
// q1"q2.csv as q2.csv; such a name is refused with a message, and the dialog stays open with it.
class SaveFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name && name->text().contains(u'"')) {
            showMessage(QStringLiteral("Имя файла «%1» не годится: кавычки (\") в имени не "
                                       "допускаются. Уберите их из имени.")
                            .arg(name->text()));
            return;
        }
        QFileDialog::accept();
    }
};

std::optional<QString> runFileDialog(const SaveDialogSettings& settings) {
    const std::unique_ptr<QFileDialog> dialog =
        makeSaveDialog(settings, QApplication::activeWindow());
    // selectedFiles() is filled even after a cancel: only an accepted dialog gives a name.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

Seam<std::optional<QString>(const SaveDialogSettings&)>& dialogSeam() {
    static Seam<std::optional<QString>(const SaveDialogSettings&)> seam(runFileDialog);
    return seam;
}

} // namespace

std::unique_ptr<QFileDialog> makeSaveDialog(const SaveDialogSettings& settings, QWidget* parent) {
    auto dialog = std::make_unique<SaveFileDialog>(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The overwrite prompt stays: it is on unless switched off. Qt's own dialog rather than the
    // desktop's, which would have no place for the preview.
    dialog->setOptions(QFileDialog::DontUseNativeDialog);
    dialog->setDefaultSuffix(settings.defaultSuffix);
    dialog->setNameFilter(settings.nameFilter);
    dialog->selectFile(settings.proposedName);
    if (settings.picturePreview)
        addPreview(*dialog);
    return dialog;
}

std::optional<QString> runSaveDialog(const SaveDialogSettings& settings) {
    return dialogSeam()(settings);
}

SaveDialogRunner setSaveDialogRunner(SaveDialogRunner runner) {
    return dialogSeam().replace(std::move(runner));
}

} // namespace platform
