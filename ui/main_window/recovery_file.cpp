#include "recovery_file.h"

#include "platform/atomic_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The lock of a recovery file: the same name, .lock for .csv.
QString lockOf(const QString& path) {
    return path.chopped(4) + QStringLiteral(".lock");
}

// A lock that goes stale only when its program no longer runs, however long that one runs: by
// default a lock counts as stale after 30 s, and another copy would take a live session's file.
void lockForGood(QLockFile& lock) {
    lock.setStaleLockTime(0);
}

} // namespace

RecoveryFile::RecoveryFile(const QString& folder)
    // The start time keeps a new file apart from one left by an earlier process of the same id.
    : m_path(QDir(folder).filePath(QStringLiteral("recovery-%1-%2.csv")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(QDateTime::currentMSecsSinceEpoch()))),
      m_lock(lockOf(m_path)) {
    QDir().mkpath(folder);
    lockForGood(m_lock);
    // A folder where the lock cannot be made cannot take the file either: write() will say so.
    m_lock.tryLock(0);
}

RecoveryFile::~RecoveryFile() = default;

void RecoveryFile::write(const QByteArray& bytes) {
    platform::writeFileAtomically(m_path, bytes);
}

void RecoveryFile::remove() {
    QFile::remove(m_path);
}

RecoveryFile::Left::Left(const QString& path)
    : m_path(path), m_written(QFileInfo(path).lastModified()), m_lock(lockOf(path)) {
    lockForGood(m_lock);
}

void RecoveryFile::Left::remove() {
    QFile::remove(m_path);
}

QString RecoveryFile::Left::setAside() {
    const QFileInfo file(m_path);
    const QString stem = QStringLiteral("recovery-unreadable-") +
                         m_written.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString aside = file.dir().filePath(stem + QStringLiteral(".csv"));
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = file.dir().filePath(stem + QStringLiteral("_%1.csv").arg(n));
    return QFile::rename(m_path, aside) ? aside : m_path;
}

std::vector<std::unique_ptr<RecoveryFile::Left>> RecoveryFile::leftBehind(const QString& folder) {
    static const QRegularExpression name(QStringLiteral("^recovery-\\d+-\\d+\\.csv$"));
    static const QRegularExpression lockName(QStringLiteral("^recovery-\\d+-\\d+\\.lock$"));
    std::vector<std::unique_ptr<Left>> left;
    const QDir dir(folder);
    // A copy killed before its first row left its lock alone; taken and let go, it goes.
    for (const QString& each : dir.entryList({QStringLiteral("recovery-*.lock")}, QDir::Files)) {
        if (!lockName.match(each).hasMatch() ||
            QFileInfo::exists(dir.filePath(each.chopped(5) + QStringLiteral(".csv"))))
            continue;
        QLockFile lock(dir.filePath(each));
        lockForGood(lock);
        if (lock.tryLock(0))
            lock.unlock();
    }
    for (const QString& each : dir.entryList({QStringLiteral("recovery-*.csv")}, QDir::Files)) {
        if (!name.match(each).hasMatch())
            continue;
        auto file = std::make_unique<Left>(dir.filePath(each));
        // Held by a running copy (this one's own file too): a live session, not ours to offer.
        if (file->m_lock.tryLock(0))
            left.push_back(std::move(file));
    }
    std::stable_sort(left.begin(), left.end(),
                     [](const auto& a, const auto& b) { return a->written() > b->written(); });
    return left;
}
