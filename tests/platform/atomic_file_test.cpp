// Whole-file writes: the reasons given for failures, and what a write leaves on the disk.
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

TEST(FileErrorReason, NamesTheUsualCausesInRussian) {
    struct Case {
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {ENOSPC, "На диске нет свободного места."},
        {EDQUOT, "Превышена дисковая квота."},
        {EROFS, "Файловая система доступна только для чтения."},
        {EACCES, "Нет прав на запись в эту папку или в этот файл."},
        {EPERM, "Нет прав на запись в эту папку или в этот файл."},
        {ENOENT, "Такой папки нет."},
        {ENOTDIR, "В пути к файлу на месте папки стоит файл."},
        {EISDIR, "Под этим именем находится папка, а не файл."},
        {ENAMETOOLONG, "Слишком длинное имя файла."},
        {ELOOP, "Слишком много символических ссылок в пути."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::fileErrorReason(c.error).toStdString(), c.reason) << c.error;
}

TEST(FileErrorReason, FallsBackOnTheSystemsText) {
    EXPECT_EQ(platform::fileErrorReason(EXDEV), QString::fromLocal8Bit(std::strerror(EXDEV)));
    EXPECT_FALSE(platform::fileErrorReason(EXDEV).isEmpty());
}

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString inDir(const QString& name) const { return m_dir.filePath(name); }
    QStringList entries() const {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static mode_t permissions(const QString& path) {
        struct stat status {};
        ::stat(QFile::encodeName(path).constData(), &status);
        return status.st_mode & 07777;
    }

    void writeAll(const QString& name, const QByteArray& bytes) const {
        QFile file(inDir(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readAll(const QString& name) const {
        QFile file(inDir(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The reason the write to the name was refused; empty when it was written.
    QString refusal(const QString& name) const {
        try {
            platform::writeFileAtomically(inDir(name), "new contents");
        } catch (const platform::FileWriteError& error) {
            return error.reason();
        }
        return {};
    }

    QTemporaryDir m_dir;
};

TEST_F(AtomicFile, ReplacementKeepsTheOldFilesPermissions) {
    QFile old(inDir("a.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_EQ(::chmod(QFile::encodeName(inDir("a.bmp")).constData(), 0640), 0);

    platform::writeFileAtomically(inDir("a.bmp"), "new contents");
    QFile written(inDir("a.bmp"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new contents");
    EXPECT_EQ(permissions(inDir("a.bmp")), 0640u);
}

TEST_F(AtomicFile, NewFileHasTheUsualPermissions) {
    const mode_t mask = ::umask(022);
    platform::writeFileAtomically(inDir("b.bmp"), "x");
    ::umask(mask);
    EXPECT_EQ(permissions(inDir("b.bmp")), 0644u);
    EXPECT_EQ(entries(), QStringList{"b.bmp"});
}

TEST_F(AtomicFile, LoopOfLinksIsRefusedAndLeavesNothingBehind) {
    ASSERT_TRUE(QFile::link("loop2", inDir("loop1")));
    ASSERT_TRUE(QFile::link("loop1", inDir("loop2")));
    try {
        platform::writeFileAtomically(inDir("loop1"), "x");
        FAIL() << "a loop of links has no final target";
    } catch (const platform::FileWriteError& error) {
        EXPECT_EQ(error.reason(), platform::fileErrorReason(ELOOP));
    }
    EXPECT_EQ(entries(), (QStringList{"loop1", "loop2"}));
}

// A link is followed to the file it names, which is replaced; the link stays a link.
TEST_F(AtomicFile, WriteThroughALinkReplacesTheFileItNames) {
    QDir(m_dir.path()).mkdir("отчёты");
    struct Case {
        QString link;
        QString pointsTo; // as stored in the link
        QString written;  // the file the write must replace or make
        bool exists;      // whether that file is there before the write
    };
    const Case cases[] = {
        {"к файлу.bmp", inDir("отчёты/старый.bmp"), "отчёты/старый.bmp", true},
        {"к пустому месту.bmp", inDir("отчёты/новый.bmp"), "отчёты/новый.bmp", false},
        {"по ссылке.bmp", "к файлу.bmp", "отчёты/старый.bmp", true},
        {"отчёты/рядом.bmp", "соседний.bmp", "отчёты/соседний.bmp", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QFile::link(c.pointsTo, inDir(c.link)));
        if (c.exists)
            writeAll(c.written, "old contents");
        EXPECT_EQ(refusal(c.link), QString()) << c.link.toStdString();
        EXPECT_EQ(QFileInfo(inDir(c.link)).symLinkTarget(),
                  QFileInfo(QFileInfo(inDir(c.link)).dir(), c.pointsTo).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(inDir(c.link)).isSymLink()) << c.link.toStdString();
        EXPECT_EQ(readAll(c.written), "new contents") << c.link.toStdString();
    }
}

// Only a regular file is replaced: a pipe or a folder at the end of a link (or under the name
// itself) is refused with a reason that says what is there, and nothing on the disk changes.
TEST_F(AtomicFile, WriteOntoWhatIsNotAFileIsRefused) {
    QDir(m_dir.path()).mkdir("папка");
    ASSERT_EQ(::mkfifo(QFile::encodeName(inDir("канал")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(inDir("канал"), inDir("к каналу.bmp")));
    ASSERT_TRUE(QFile::link(inDir("папка"), inDir("к папке.bmp")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(inDir("канал.bmp")).constData(), 0600), 0);
    struct Case {
        QString name;
        QString reason;
    };
    const Case cases[] = {
        {"к каналу.bmp", "Это ссылка на " + inDir("канал") +
                             ". Под этим именем находится именованный канал, а не обычный файл."},
        {"к папке.bmp",
         "Это ссылка на " + inDir("папка") + ". Под этим именем находится папка, а не файл."},
        {"канал.bmp", "Под этим именем находится именованный канал, а не обычный файл."},
    };
    const QStringList before = entries();
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.name), c.reason) << c.name.toStdString();
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(QFileInfo(inDir("канал")).exists() && !QFileInfo(inDir("канал")).isFile());
    EXPECT_TRUE(QFileInfo(inDir("к каналу.bmp")).isSymLink());
    EXPECT_TRUE(QDir(inDir("папка")).isEmpty());
}

// A device behind a link is never replaced, even by root. The device is a node of our own
// with the numbers of /dev/full, so a write that did replace it harms nothing outside the test.
TEST_F(AtomicFile, WriteThroughALinkToADeviceIsRefused) {
    const QString device = inDir("full");
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    ASSERT_TRUE(QFile::link(device, inDir("full.bmp")));
    EXPECT_EQ(refusal("full.bmp"),
              "Это ссылка на " + device +
                  ". Под этим именем находится устройство, а не обычный файл.");
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// A save that fails says so once, in the words every window uses: the file and the reason.
TEST_F(AtomicFile, SaveFailureNamesTheFileAndTheReason) {
    const QString path = inDir("нет такой/данные.csv");
    try {
        platform::saveFile(path, "x");
        FAIL() << "a missing folder cannot take a file";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromStdString(error.what()),
                  "Не удаётся сохранить файл " + path + ":\nТакой папки нет.");
    }
    platform::saveFile(inDir("данные.csv"), "x");
    EXPECT_EQ(readAll("данные.csv"), "x");
}

// Any name that the file system takes is saved as it is, up to its longest (255 bytes here),
// whatever the temporary file beside it is called; one byte more is refused and leaves nothing.
TEST_F(AtomicFile, EveryNameTheFileSystemTakesIsSavedAsItIs) {
    for (const QString& name : {QString(246, u'a') + ".csv", QString(251, u'b') + ".csv",
                                QStringLiteral("q1\"q2.csv"), QStringLiteral("журнал 1.csv")}) {
        platform::writeFileAtomically(inDir(name), name.toUtf8());
        QFile written(inDir(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(written.readAll(), name.toUtf8());
        written.remove();
        EXPECT_EQ(entries(), QStringList()) << name.toStdString();
    }
    try {
        platform::writeFileAtomically(inDir(QString(252, u'c') + ".csv"), "x");
        FAIL() << "a 256-byte name is over the file system's limit";
    } catch (const platform::FileWriteError& error) {
        EXPECT_EQ(error.reason(), platform::fileErrorReason(ENAMETOOLONG));
    }
    EXPECT_EQ(entries(), QStringList());
}

// A temporary file of ours whose process is gone (killed during a save) is removed by the next
// save into its folder; one whose process lives, and files not ours, stay.
TEST_F(AtomicFile, NextSaveRemovesTemporariesOfKilledProcesses) {
    const QStringList kept{".detector-lab-1-live", ".detector-lab-x", "detector-lab-2147483646-a"};
    for (const QString& name : kept + QStringList{".detector-lab-2147483646-dead"}) {
        QFile file(inDir(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    platform::writeFileAtomically(inDir("c.csv"), "x");
    QStringList expected = kept + QStringList{"c.csv"};
    expected.sort();
    QStringList found = entries();
    found.sort();
    EXPECT_EQ(found.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

} // namespace
