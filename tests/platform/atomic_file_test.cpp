// Whole-file writes: the reasons given for failures, and what a write leaves on the disk.
#include "atomic_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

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
