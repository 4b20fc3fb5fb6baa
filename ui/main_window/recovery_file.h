// The recovery file of a running session: the journal's CSV, written again after every change
// into the user's state folder, so that a session ended by a crash, a kill or a logout loses no
// row; and the files that copies of the program which no longer run left there.
//
// Each copy of the program writes a file of its own, recovery-PID-START.csv, and holds a lock
// beside it (the same name with .lock) while it runs. A file whose lock no running program
// holds was left behind; a file whose lock is held belongs to a live session and is not touched.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <memory>
#include <vector>

class RecoveryFile {
public:
    // This process's file in the folder, which is made when it is missing. Nothing is written
    // until write() is called.
    explicit RecoveryFile(const QString& folder);
    // Lets the lock go and leaves the file as it is: a session that ended without quitting
    // (a logout) is still there to be restored.
    ~RecoveryFile();
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    const QString& path() const { return m_path; }
    // Replaces the file's bytes atomically; throws platform::FileWriteError.
    void write(const QByteArray& bytes);
    // No session to recover: the file goes, when there is one.
    void remove();

    // A file that a copy of the program no longer running left in the folder, locked while this
    // object lives so that no other copy starting at the same time offers it too.
    class Left {
    public:
        explicit Left(const QString& path);
        const QString& path() const { return m_path; }
        // When it was last written: when its session was last changed.
        const QDateTime& written() const { return m_written; }
        // It is done with: restored into this session, or refused by the user.
        void remove();
        // It could not be used: renamed so that it is not offered again, yet not lost. Gives the
        // new path.
        QString setAside();

    private:
        friend class RecoveryFile;
        QString m_path;
        QDateTime m_written;
        QLockFile m_lock;
    };
    // The files left in the folder, newest first; those of running copies are not among them.
    static std::vector<std::unique_ptr<Left>> leftBehind(const QString& folder);

private:
    QString m_path;
    QLockFile m_lock;
};
