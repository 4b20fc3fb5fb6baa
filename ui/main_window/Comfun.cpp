#include "Comfun.h"

#include "numbers/number_text.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/picture_box.h"
#include "platform/question_box.h"
#include "platform/save_dialog.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <new>
#include <optional>
#include <stdexcept>

QString DoubleToText(std::int32_t precision, double value) {
    const bool fixed = precision >= 0 && precision <= 7;
    return QString::fromStdString(numbers::withDecimalComma(
        fixed ? numbers::fixedText(value, precision) : numbers::scientificText(value, 6)));
}

ReadingTexts readingTexts(detector::Setup setup, const detector::Reading& reading) {
    return {setup == detector::Setup::Variance
                ? QString::fromStdString(numbers::readingText(reading.recorder))
                : QStringLiteral("0"),
            QString::number(reading.trials), QString::number(reading.counter)};
}

namespace {

// The extension of the path's last component, from its last dot, in lower case; empty when
// that component has no dot.
QString lowerExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// The path with the extension of its last component replaced by ".bmp", or ".bmp" appended.
QString withBitmapExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype cut = dot < 0 ? path.size() : path.size() - name.size() + dot;
    return path.left(cut) + QStringLiteral(".bmp");
}

// Encodes the whole picture first, so that a picture that cannot be encoded never touches the
// disk, and then writes it in one piece (see writeFileAtomically).
void writeBitmap(const QImage& image, const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    if (!writer.write(image))
        throw std::runtime_error(
            platform::saveFailureMessage(path, writer.errorString()).toStdString());
    platform::saveFile(path, bytes);
}

} // namespace

void SaveImageAsBitmap(const platform::PictureBox& image) {
    std::optional<QString> chosen;
    try {
        chosen = platform::runSaveDialog({QStringLiteral("bmp"), QStringLiteral("Bitmaps (*.bmp)"),
                                          QStringLiteral("Рисунок.bmp")});
    } catch (const std::bad_alloc&) {
        platform::showMessage(QStringLiteral("Не удаётся сохранить файл. Не достаточно памяти."));
        return;
    }
    if (!chosen)
        return;

    QString path = *chosen;
    const QString extension = lowerExtension(path);
    if (extension != QStringLiteral(".bmp")) {
        platform::showMessage(path + QStringLiteral(":\nФормат файлов ") + extension +
                              QStringLiteral(" не поддерживается.Произведена коррекция."));
        path = withBitmapExtension(path);
        // The dialog asked about the name the user chose, not about this one.
        if (QFileInfo::exists(path) &&
            !platform::askYesNo(QStringLiteral("Файл %1 уже существует.\nЗаменить его?").arg(path)))
            return;
    }
    writeBitmap(image.picture(), path);
}

QString rowsText(std::size_t count) {
    const std::size_t last = count % 10;
    const bool teens = count % 100 >= 11 && count % 100 <= 14;
    const char* word = teens || last == 0 || last >= 5 ? "строк" : last == 1 ? "строку" : "строки";
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(word));
}
