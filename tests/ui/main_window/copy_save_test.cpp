/*
 * Exercises the main window's copy and save-as-bitmap commands through the MainWindowSession
 * fixture. Each test picks a setup with N5, N6 or N7 and stores, through m_answer, the name the
 * fixture's save dialog returns. It then triggers a menu action and inspects the clipboard, the
 * files in the fixture's temporary folder, and the messages and questions the fixture recorded.
 * The flags m_confirm and m_outOfMemory steer the overwrite question and whether the dialog can be
 * created.
 */
#include "main_window/Comfun.h"
#include "main_window/Unit1.h"
#include "main_window_fixture.h"
#include "platform/message_box.h"
#include "platform/question_box.h"
#include "platform/save_dialog.h"
#include "platform/screen.h"
#include "platform/screen_cursor.h"
#include "platform/seam.h"
#include "qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace {

// ASSERT_TRUE only returns from this helper on failure, so the calling test goes on but is already
// marked failed.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The bits-per-pixel and compression fields of a BMP file's headers.
std::pair<int, int> bmpDepthAndCompression(const QByteArray& bmp) {
    // Bytes are read as unsigned before shifting, so a byte above 127 does not sign-extend into
    // the higher bits.
    auto le16 = [&](int at) { return quint8(bmp[at]) | quint8(bmp[at + 1]) << 8; };
    auto le32 = [&](int at) { return le16(at) | le16(at + 2) << 16; };
    // After the 14-byte file header, the info header holds the bit count at offset 28 and the
    // compression at offset 30, so (24, 0) means uncompressed 24-bit pixels.
    return {le16(28), le32(30)};
}

class CopyAndSave : public MainWindowSession {
protected:
    void chooseInDialog(const QString& name) { m_answer = name; }
    QImage savedImage(const QString& path) { return QImageReader(path, "BMP").read(); }
};

TEST_F(CopyAndSave, CopyPutsTheCurrentSchematicAtFullSize) {
    Ui::TForm1& ui = window->form();
    const std::pair<QAction*, platform::PictureBox*> setups[] = {
        {ui.N5, ui.Image1}, {ui.N6, ui.Image3}, {ui.N7, ui.Image2}};
    for (const auto& [choose, picture] : setups) {
        // Text placed first shows that copying replaces the whole clipboard content rather than
        // adding an image beside old text.
        QGuiApplication::clipboard()->setText("earlier text");
        choose->trigger();
        ui.N10->trigger();
        const QImage copied = QGuiApplication::clipboard()->image();
        EXPECT_EQ(copied.size(), QSize(680, 242));
        EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), picture->picture());
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    }
    // The three pictures differ, so the comparison above tells them apart.
    EXPECT_NE(ui.Image2->picture(), ui.Image3->picture());
    EXPECT_NE(ui.Image1->picture(), ui.Image3->picture());
}

TEST_F(CopyAndSave, DialogIsSetUpForBitmaps) {
    window->form().N11->trigger();
    EXPECT_EQ(m_dialogs, 1);
    // The dialog must be set up even when it is cancelled, so its settings are read after a single
    // opening.
    EXPECT_EQ(m_settings.defaultSuffix, "bmp");
    EXPECT_EQ(m_settings.nameFilter, "Bitmaps (*.bmp)");
    EXPECT_EQ(m_settings.proposedName, "Рисунок.bmp");
    EXPECT_TRUE(m_settings.picturePreview);
    EXPECT_TRUE(messages.texts().empty()); // cancelled: nothing said, nothing written
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

TEST_F(CopyAndSave, ExtensionsAreCheckedAndCorrected) {
    struct Case {
        QString chosen;
        QString written;
        QString extensionInMessage; // empty: no message expected
        bool message;
    };
    // Only the last suffix counts and it is compared without case: Схема.BMP is kept as typed,
    // Фото.JPG is reported as .jpg, and a.bmp.txt becomes a.bmp.bmp. A name with no suffix gets
    // .bmp appended, and a dot in a folder name is not taken as a suffix.
    const Case cases[] = {
        {"Рисунок.bmp", "Рисунок.bmp", "", false},
        {"Схема.BMP", "Схема.BMP", "", false},
        {"схема.jpg", "схема.bmp", ".jpg", true},
        {"Фото.JPG", "Фото.bmp", ".jpg", true},
        {"a.bmp.txt", "a.bmp.bmp", ".txt", true},
        {"без расширения", "без расширения.bmp", "", true},
        {"папка.d/отчёт", "папка.d/отчёт.bmp", "", true},
    };
    // The folder must exist, or the last case would fail to write instead of testing suffix
    // handling.
    QDir(m_dir.path()).mkdir("папка.d");
    for (const auto& c : cases) {
        messages.clear();
        chooseInDialog(inDir(c.chosen));
        window->form().N2->trigger();
        if (c.message) {
            ASSERT_EQ(messages.texts().size(), 1u) << c.chosen.toStdString();
            EXPECT_EQ(messages.texts()[0], inDir(c.chosen) + ":\nФормат файлов " +
                                               c.extensionInMessage +
                                               " не поддерживается.Произведена коррекция.");
        } else {
            EXPECT_TRUE(messages.texts().empty()) << c.chosen.toStdString();
        }
        const QByteArray bmp = readAll(inDir(c.written));
        ASSERT_FALSE(bmp.isEmpty()) << c.written.toStdString();
        EXPECT_TRUE(bmp.startsWith("BM"));
        EXPECT_EQ(bmpDepthAndCompression(bmp), std::make_pair(24, 0));
        EXPECT_EQ(savedImage(inDir(c.written)).convertToFormat(QImage::Format_RGB32),
                  window->form().Image1->picture());
    }
    // Every case writes a new file name, so no overwrite question should ever come up.
    EXPECT_TRUE(m_questions.empty());
}

TEST_F(CopyAndSave, SaveUsesThePictureOfTheCurrentSetup) {
    Ui::TForm1& ui = window->form();
    const std::pair<QAction*, platform::PictureBox*> setups[] = {
        {ui.N6, ui.Image3}, {ui.N7, ui.Image2}, {ui.N5, ui.Image1}};
    for (const auto& [choose, picture] : setups) {
        choose->trigger();
        // Naming each file after its action keeps the three saves apart, so one cannot pass by
        // reading another's file.
        chooseInDialog(inDir(choose->objectName() + ".bmp"));
        ui.N11->trigger();
        const QImage saved = savedImage(inDir(choose->objectName() + ".bmp"));
        EXPECT_EQ(saved.size(), QSize(680, 242));
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), picture->picture());
    }
}

TEST_F(CopyAndSave, CorrectedNameOfAnExistingFileIsReplacedOnlyWhenConfirmed) {
    // The file exists only under the corrected .bmp name, so the question can only come from the
    // name after correction, not the one chosen.
    writeAll(inDir("отчёт.bmp"), "keep me");
    chooseInDialog(inDir("отчёт.png"));
    m_confirm = false;
    window->form().N11->trigger();
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_TRUE(m_questions[0].contains(inDir("отчёт.bmp")));
    EXPECT_EQ(readAll(inDir("отчёт.bmp")), "keep me");

    m_confirm = true;
    window->form().N11->trigger();
    EXPECT_TRUE(readAll(inDir("отчёт.bmp")).startsWith("BM"));
}

// A failed save ends at the command's own boundary with the standard error report: it never
// leaves the handler, so nothing is thrown into the code that emitted the menu's signal.
TEST_F(CopyAndSave, FailedWriteIsReportedWithItsReasonAndKeepsTheOldFile) {
    writeAll(inDir("file.txt"), "x");
    // A folder whose name already ends in .bmp is not renamed by correction, so the write meets a
    // folder.
    QDir(m_dir.path()).mkdir("папка.bmp");
    struct Case {
        QString chosen;
        QString reason;
    };
    const Case cases[] = {
        {"нет такой/схема.bmp", "Такой папки нет."},
        {"file.txt/схема.bmp", "В пути к файлу на месте папки стоит файл."},
        {"папка.bmp", "Под этим именем находится папка, а не файл."},
    };
    for (const Case& c : cases) {
        messages.clear();
        chooseInDialog(inDir(c.chosen));
        EXPECT_NO_THROW(window->form().N11->trigger());
        EXPECT_EQ(messages.texts(), std::vector<QString>{"Не удаётся сохранить файл " +
                                                         inDir(c.chosen) + ":\n" + c.reason});
    }
    // Neither the failed saves nor any partial output left new entries behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"file.txt", "папка.bmp"}));

    // A picture that cannot be written leaves the file it would have replaced untouched.
    writeAll(inDir("old.bmp"), "old contents");
    chooseInDialog(inDir("old.bmp"));
    // A default-constructed PictureBox has no picture, so the conversion itself fails before any
    // file is touched.
    platform::PictureBox empty;
    EXPECT_THROW(SaveImageAsBitmap(empty), std::runtime_error);
    EXPECT_EQ(readAll(inDir("old.bmp")), "old contents");
    // Only file.txt and old.bmp remain as files, so no partly written file is left beside the old
    // one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(CopyAndSave, DialogThatCannotBeMadeSaysSo) {
    // With this flag the dialog cannot be created, and the command reports lack of memory instead
    // of saving.
    m_outOfMemory = true;
    chooseInDialog(inDir("x.bmp"));
    window->form().N11->trigger();
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{"Не удаётся сохранить файл. Не достаточно памяти."});
    EXPECT_FALSE(QFile::exists(inDir("x.bmp")));
}

TEST_F(CopyAndSave, NoSetupSelectedDoesNothing) {
    // Index -1 clears the setup choice, so there is no picture for N1 or N2 to work on.
    window->form().ComboBox1->setCurrentIndex(-1);
    QGuiApplication::clipboard()->setText("kept");
    window->form().N1->trigger();
    window->form().N2->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_EQ(m_dialogs, 0);
}

} // namespace
