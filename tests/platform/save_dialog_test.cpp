// The real save dialog, looked at without running it: its settings and its picture preview.
#include "platform/save_dialog.h"

#include "platform/message_box.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const platform::SaveDialogSettings bitmaps{"bmp", "Bitmaps (*.bmp)", "Рисунок.bmp"};

TEST(SaveDialog, KeepsItsSettings) {
    const auto dialog = platform::makeSaveDialog(bitmaps);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->options(), QFileDialog::DontUseNativeDialog);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->defaultSuffix(), "bmp");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Bitmaps (*.bmp)"});
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_TRUE(dialog->selectedFiles()[0].endsWith("/Рисунок.bmp"));
}

// Qt's dialog reads a typed name with a double quote as a list of names (q1"q2.csv as q2.csv):
// such a name is refused with a message and the dialog stays open; one without it is taken.
TEST(SaveDialog, RefusesATypedNameWithAQuote) {
    QTemporaryDir dir;
    const auto dialog = platform::makeSaveDialog({"csv", "Таблицы CSV (*.csv)", "", false});
    dialog->setDirectory(dir.path());
    dialog->show();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    platform::MessageRecorder messages;
    name->setText(QStringLiteral("q1\"q2.csv"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Имя файла «q1\"q2.csv» не годится")))
        << messages.texts()[0].toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);

    name->setText(QStringLiteral("q1q2.csv"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedFiles(), QStringList{dir.filePath("q1q2.csv")});
    EXPECT_EQ(messages.texts().size(), 1u);
}

// Whether the dialog has the "Просмотр" pane, and the grid columns its layout has.
struct Panes {
    bool preview = false;
    int columns = 0;
};

Panes panesOf(const QFileDialog& dialog) {
    Panes panes;
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
        panes.preview = panes.preview || box->title() == "Просмотр";
    panes.preview = panes.preview || dialog.findChild<QLabel*>("preview") != nullptr;
    if (const auto* grid = qobject_cast<const QGridLayout*>(dialog.layout()))
        panes.columns = grid->columnCount();
    return panes;
}

// Pictures get the preview pane as a column of its own; a table is saved in Qt's dialog as it is.
TEST(SaveDialog, ShowsThePreviewPaneOnlyWhenTheSettingsAskForIt) {
    QFileDialog plain;
    plain.setOptions(QFileDialog::DontUseNativeDialog);
    const Panes qtOwn = panesOf(plain);
    ASSERT_FALSE(qtOwn.preview);

    const Panes pictures = panesOf(*platform::makeSaveDialog(bitmaps));
    EXPECT_TRUE(pictures.preview);
    EXPECT_EQ(pictures.columns, qtOwn.columns + 1);

    const platform::SaveDialogSettings tables{"csv", "Таблицы CSV (*.csv)", "Журнал.csv", false};
    const auto dialog = platform::makeSaveDialog(tables);
    const Panes table = panesOf(*dialog);
    EXPECT_FALSE(table.preview);
    EXPECT_EQ(table.columns, qtOwn.columns);
    EXPECT_EQ(dialog->defaultSuffix(), "csv");
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_TRUE(dialog->selectedFiles()[0].endsWith("/Журнал.csv"));
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        dialog = platform::makeSaveDialog(bitmaps);
        preview = dialog->findChild<QLabel*>("preview");
        ASSERT_TRUE(preview);
    }
    QString inDir(const QString& name) const { return m_dir.filePath(name); }
    // What the preview shows once the dialog has made the file its current one.
    QImage shownFor(const QString& path) {
        emit dialog->currentChanged(path);
        return preview->pixmap().toImage();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QFileDialog> dialog;
    QLabel* preview = nullptr;
};

TEST_F(Preview, ShowsAPictureScaledToFitWithItsProportions) {
    QImage wide(680, 242, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(inDir("wide.bmp"), "BMP"));
    QImage small(20, 30, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(inDir("small.png"), "PNG"));

    const QSize room = preview->contentsRect().size();
    const QImage shown = shownFor(inDir("wide.bmp"));
    EXPECT_EQ(shown.width(), room.width());
    EXPECT_NEAR(shown.height(), room.width() * 242 / 680, 1);
    EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor(Qt::red));
    // A picture smaller than the pane is shown as it is, not blown up.
    EXPECT_EQ(shownFor(inDir("small.png")).size(), QSize(20, 30));
}

TEST_F(Preview, ShowsNothingForWhatIsNotAPicture) {
    QFile text(inDir("notes.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QImage picture(680, 242, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(inDir("picture.bmp"), "BMP"));
    QDir(m_dir.path()).mkdir("folder");
    // A pipe has no end to read up to: opening it for a preview would hang the dialog.
    ASSERT_EQ(::mkfifo(QFile::encodeName(inDir("pipe.bmp")).constData(), 0600), 0);

    for (const char* name : {"notes.bmp", "folder", "pipe.bmp", "missing.bmp"}) {
        ASSERT_FALSE(shownFor(inDir("picture.bmp")).isNull());
        EXPECT_TRUE(shownFor(inDir(name)).isNull()) << name;
    }
}

TEST_F(Preview, FollowsTheFileClickedInTheDialog) {
    QImage picture(680, 242, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(inDir("схема.bmp"), "BMP"));
    dialog->setDirectory(m_dir.path());
    dialog->show();
    // The file list of Qt's dialog in its current view, by the name the dialog gives it.
    const auto* files = dialog->findChild<QAbstractItemView*>(
        dialog->viewMode() == QFileDialog::Detail ? "treeView" : "listView");
    ASSERT_TRUE(files);
    // The dialog lists the folder in the background.
    QModelIndex file;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QAbstractItemModel* model = files->model();
            for (int row = 0; row < model->rowCount(files->rootIndex()); ++row)
                if (model->index(row, 0, files->rootIndex()).data() == "схема.bmp")
                    file = model->index(row, 0, files->rootIndex());
            return file.isValid();
        },
        10000));
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(file).center());
    EXPECT_EQ(preview->pixmap().toImage().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_TRUE(preview->isVisible());
}

} // namespace
