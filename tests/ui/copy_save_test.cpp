/*
 * Checks that the main window copies its current schematic to the clipboard and saves it as an
 * uncompressed 24-bit BMP, driving the form's menu actions on a MainWindowSession fixture. Each
 * test that saves sets the name the save dialog returns with chooseInDialog, and where a replace
 * question comes up sets the answer with m_confirm. It then triggers an action and reads back the
 * dialog's settings, the questions asked, the messages reported and the files in the fixture's
 * temporary folder. The cases run from extension correction and confirmed replacement to failed
 * writes and symbolic links. They also cover pipes, folders or devices under the chosen name,
 * which are refused without being touched.
 */
#include "Comfun.h"
#include "Unit1.h"
#include "main_window_fixture.h"
#include "message_box.h"
#include "qt_printers.h"
#include "question_box.h"
#include "save_dialog.h"
#include "screen.h"
#include "screen_cursor.h"
#include "seam.h"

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

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The bits-per-pixel and compression fields of a BMP file's headers.
std::pair<int, int> bmpDepthAndCompression(const QByteArray& bmp) {
    // BMP fields are little-endian: le16 joins two bytes low byte first, and le32 joins two such
    // halves. Offset 28 holds the bits per pixel and 30 the compression, so an uncompressed 24-bit
    // file reads (24, 0).
    auto le16 = [&](int at) { return quint8(bmp[at]) | quint8(bmp[at + 1]) << 8; };
    auto le32 = [&](int at) { return le16(at) | le16(at + 2) << 16; };
    return {le16(28), le32(30)};
}

// savedImage names the BMP format itself, so a file is read as a bitmap whatever its name's
// extension, such as .BMP in upper case.
class CopyAndSave : public MainWindowSession {
protected:
    void chooseInDialog(const QString& name) { m_answer = name; }
    QImage savedImage(const QString& path) { return QImageReader(path, "BMP").read(); }
};

TEST_F(CopyAndSave, CopyPutsTheCurrentSchematicAtFullSize) {
    Ui::TForm1& ui = window->form();
    const std::pair<QAction*, platform::PictureBox*> setups[] = {
        {ui.N5, ui.Image1}, {ui.N6, ui.Image3}, {ui.N7, ui.Image2}};
    // The clipboard holds text before each copy, so empty text afterwards shows that the image
    // replaced it rather than joined it.
    for (const auto& [choose, picture] : setups) {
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
    // m_settings holds what the save command asked of the dialog, and one trigger must open the
    // dialog exactly once.
    window->form().N11->trigger();
    EXPECT_EQ(m_dialogs, 1);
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
    // Only the last suffix counts, and .bmp matches in any case: Схема.BMP is kept and a.bmp.txt
    // becomes a.bmp.bmp. A dot in a folder name such as папка.d is no extension, so отчёт gets
    // .bmp and the message shows an empty extension. A wrong extension is reported in lower case,
    // so .JPG appears as .jpg.
    const Case cases[] = {
        {"Рисунок.bmp", "Рисунок.bmp", "", false},
        {"Схема.BMP", "Схема.BMP", "", false},
        {"схема.jpg", "схема.bmp", ".jpg", true},
        {"Фото.JPG", "Фото.bmp", ".jpg", true},
        {"a.bmp.txt", "a.bmp.bmp", ".txt", true},
        {"без расширения", "без расширения.bmp", "", true},
        {"папка.d/отчёт", "папка.d/отчёт.bmp", "", true},
    };
    // The folder must exist for the last case's corrected name to be written.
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
    // Every written name is new in the folder, so no replace question is asked.
    EXPECT_TRUE(m_questions.empty());
}

TEST_F(CopyAndSave, SaveUsesThePictureOfTheCurrentSetup) {
    Ui::TForm1& ui = window->form();
    const std::pair<QAction*, platform::PictureBox*> setups[] = {
        {ui.N6, ui.Image3}, {ui.N7, ui.Image2}, {ui.N5, ui.Image1}};
    for (const auto& [choose, picture] : setups) {
        choose->trigger();
        // Each file takes its action's object name, so none of the three saves meets an existing
        // file.
        chooseInDialog(inDir(choose->objectName() + ".bmp"));
        ui.N11->trigger();
        const QImage saved = savedImage(inDir(choose->objectName() + ".bmp"));
        EXPECT_EQ(saved.size(), QSize(680, 242));
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), picture->picture());
    }
}

TEST_F(CopyAndSave, CorrectedNameOfAnExistingFileIsReplacedOnlyWhenConfirmed) {
    // The chosen отчёт.png is corrected to отчёт.bmp, which already exists, so the question names
    // the corrected file and a refusal keeps its bytes.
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
    // file.txt puts a file where the path expects a folder, and папка.bmp puts a folder under the
    // chosen name.
    writeAll(inDir("file.txt"), "x");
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
    // Only the two entries made above remain: no failed save leaves a partial file.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"file.txt", "папка.bmp"}));

    // A picture that cannot be written leaves the file it would have replaced untouched.
    writeAll(inDir("old.bmp"), "old contents");
    chooseInDialog(inDir("old.bmp"));
    platform::PictureBox empty;
    // An empty PictureBox cannot be written. Called directly rather than through the menu, the
    // failure comes out as std::runtime_error, and the folder's files afterwards are still only
    // file.txt and old.bmp.
    EXPECT_THROW(SaveImageAsBitmap(empty), std::runtime_error);
    EXPECT_EQ(readAll(inDir("old.bmp")), "old contents");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A link is followed to the file it names, which is replaced; the link stays a link.
TEST_F(CopyAndSave, SaveThroughALinkWritesTheFileItNames) {
    QDir(m_dir.path()).mkdir("отчёты");
    struct Case {
        QString link;
        QString pointsTo; // as stored in the link
        QString written;  // the file the save must write
        bool exists;      // whether that file is there before the save
    };
    // The cases are an absolute link to an existing file, an absolute link to a missing one that
    // the save creates, and a link to a link, followed to the end. The last is a relative link
    // resolved from the link's own folder, so отчёты/рядом.bmp names отчёты/соседний.bmp.
    const Case cases[] = {
        {"к файлу.bmp", inDir("отчёты/старый.bmp"), "отчёты/старый.bmp", true},
        {"к пустому месту.bmp", inDir("отчёты/новый.bmp"), "отчёты/новый.bmp", false},
        {"по ссылке.bmp", "к файлу.bmp", "отчёты/старый.bmp", true},
        {"отчёты/рядом.bmp", "соседний.bmp", "отчёты/соседний.bmp", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QFile::link(c.pointsTo, inDir(c.link)));
        if (c.exists)
            writeAll(inDir(c.written), "old contents");
        chooseInDialog(inDir(c.link));
        window->form().N11->trigger();
        // The text after << is built only when the expectation fails, that is when texts() is not
        // empty, so front() then has an element.
        EXPECT_TRUE(messages.texts().empty()) << messages.texts().front().toStdString();
        // The link must still name what it named before the save.
        EXPECT_EQ(QFileInfo(inDir(c.link)).symLinkTarget(),
                  QFileInfo(QFileInfo(inDir(c.link)).dir(), c.pointsTo).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(inDir(c.link)).isSymLink()) << c.link.toStdString();
        EXPECT_EQ(savedImage(inDir(c.written)).convertToFormat(QImage::Format_RGB32),
                  window->form().Image1->picture())
            << c.link.toStdString();
    }
}

// Only a regular file is replaced: a pipe, a folder or a device at the end of a link (or under
// the chosen name itself) is refused with a message that says what is there.
TEST_F(CopyAndSave, SaveOntoWhatIsNotAFileIsRefused) {
    // The setup makes a pipe, a link to it, a link to a folder, and a pipe that itself carries a
    // .bmp name.
    QDir(m_dir.path()).mkdir("папка");
    ASSERT_EQ(::mkfifo(QFile::encodeName(inDir("канал")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(inDir("канал"), inDir("к каналу.bmp")));
    ASSERT_TRUE(QFile::link(inDir("папка"), inDir("к папке.bmp")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(inDir("канал.bmp")).constData(), 0600), 0);
    struct Case {
        QString chosen;
        QString reason;
    };
    const Case cases[] = {
        {"к каналу.bmp", "Это ссылка на " + inDir("канал") +
                             ". Под этим именем находится именованный канал, а не обычный файл."},
        {"к папке.bmp",
         "Это ссылка на " + inDir("папка") + ". Под этим именем находится папка, а не файл."},
        {"канал.bmp", "Под этим именем находится именованный канал, а не обычный файл."},
    };
    // QDir::System is needed for the pipes to be listed, so the snapshot shows any entry the saves
    // might have replaced.
    const QStringList before =
        QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const Case& c : cases) {
        messages.clear();
        chooseInDialog(inDir(c.chosen));
        window->form().N11->trigger();
        EXPECT_EQ(messages.texts(), std::vector<QString>{"Не удаётся сохранить файл " +
                                                         inDir(c.chosen) + ":\n" + c.reason});
    }
    EXPECT_EQ(QDir(m_dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              before);
    // The pipe is still there and is not a regular file, so it was not swapped for one.
    EXPECT_TRUE(QFileInfo(inDir("канал")).exists() && !QFileInfo(inDir("канал")).isFile());
    EXPECT_TRUE(QFileInfo(inDir("к каналу.bmp")).isSymLink());
    EXPECT_TRUE(QDir(inDir("папка")).isEmpty());
}

// A device behind a link is never replaced, even by root. The device is a node of our own
// with the numbers of /dev/full, so a save that did replace it harms nothing outside the test.
TEST_F(CopyAndSave, SaveThroughALinkToADeviceIsRefused) {
    const QString device = inDir("full");
    // Making a character device needs privileges; without them the test is skipped.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    ASSERT_TRUE(QFile::link(device, inDir("full.bmp")));
    chooseInDialog(inDir("full.bmp"));
    window->form().N11->trigger();
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{"Не удаётся сохранить файл " + inDir("full.bmp") +
                                   ":\nЭто ссылка на " + device +
                                   ". Под этим именем находится устройство, а не обычный файл."});
    struct stat status {};
    // lstat looks at the node itself, not through a link, so the node must still be a character
    // device.
    ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(CopyAndSave, DialogThatCannotBeMadeSaysSo) {
    // With m_outOfMemory set the dialog cannot be made, so the report carries no file name and no
    // file appears.
    m_outOfMemory = true;
    chooseInDialog(inDir("x.bmp"));
    window->form().N11->trigger();
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{"Не удаётся сохранить файл. Не достаточно памяти."});
    EXPECT_FALSE(QFile::exists(inDir("x.bmp")));
}

TEST_F(CopyAndSave, NoSetupSelectedDoesNothing) {
    // Index -1 leaves the combo box with no setup, and then neither N1 nor N2 may touch the
    // clipboard or open a dialog.
    window->form().ComboBox1->setCurrentIndex(-1);
    QGuiApplication::clipboard()->setText("kept");
    window->form().N1->trigger();
    window->form().N2->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_EQ(m_dialogs, 0);
}

} // namespace
