#include "atomic_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString fileErrorReason(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("На диске нет свободного места.");
    case EDQUOT:
        return QStringLiteral("Превышена дисковая квота.");
    case EROFS:
        return QStringLiteral("Файловая система доступна только для чтения.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Нет прав на запись в эту папку или в этот файл.");
    case ENOENT:
        return QStringLiteral("Такой папки нет.");
    case ENOTDIR:
        return QStringLiteral("В пути к файлу на месте папки стоит файл.");
    case EISDIR:
        return QStringLiteral("Под этим именем находится папка, а не файл.");
    case ENAMETOOLONG:
        return QStringLiteral("Слишком длинное имя файла.");
    case ELOOP:
        return QStringLiteral("Слишком много символических ссылок в пути.");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

FileWriteError::FileWriteError(const QString& reason)
    : std::runtime_error(reason.toStdString()), m_reason(reason) {}

namespace {

[[noreturn]] void fail(int error) {
    throw FileWriteError(fileErrorReason(error));
}

// The kernel gives up after 40 links in a row; so do we.
constexpr int maxLinks = 40;

// The path with every symbolic link at its end replaced by what it points to, whether or not
// that exists. A relative link counts from the folder of the link.
std::string finalTarget(const std::string& path) {
    std::string current = path;
    for (int links = 0; links <= maxLinks; ++links) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0)
            fail(errno);
        if (length == sizeof target)
            fail(ENAMETOOLONG);
        std::string next(target, std::size_t(length));
        const std::size_t slash = current.rfind('/');
        if (!next.empty() && next.front() != '/' && slash != std::string::npos)
            next.insert(0, current, 0, slash + 1);
        current = std::move(next);
    }
    fail(ELOOP);
}

QString kindName(mode_t mode) {
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("устройство");
    if (S_ISFIFO(mode))
        return QStringLiteral("именованный канал");
    if (S_ISSOCK(mode))
        return QStringLiteral("сокет");
    return QStringLiteral("особый файл");
}

// Refuses a target that exists and is not a regular file; gives the permission bits that the
// new file takes over from the one it replaces, or nothing for a new file.
std::optional<mode_t> checkTarget(const std::string& path, bool throughLink) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    if (S_ISREG(status.st_mode))
        return status.st_mode & 07777;
    const QString link =
        throughLink ? QStringLiteral("Это ссылка на %1. ").arg(QFile::decodeName(path.c_str()))
                    : QString();
    if (S_ISDIR(status.st_mode))
        throw FileWriteError(link + fileErrorReason(EISDIR));
    throw FileWriteError(link + QStringLiteral("Под этим именем находится %1, а не обычный файл.")
                                    .arg(kindName(status.st_mode)));
}

// Our temporary files are named .detector-lab-PID-SUFFIX: short and of bounded length, so that
// any name the file system takes for the target can be saved, and marked with the process that
// writes them, so that one left by a process that was killed can be told from one in use.
constexpr std::string_view temporaryPrefix = ".detector-lab-";

std::string folderOf(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// The process that wrote the temporary file of this name, or nothing for a name not ours.
std::optional<pid_t> temporaryOwner(std::string_view name) {
    if (!name.starts_with(temporaryPrefix))
        return std::nullopt;
    name.remove_prefix(temporaryPrefix.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-')
        return std::nullopt;
    return pid;
}

// Removes the temporary files in the folder that a process of this user left when it was killed
// during a save (its process no longer exists). Others are left alone; failures are ignored,
// since the save itself does not depend on them.
void removeStaleTemporaries(const std::string& folder) {
    const std::string path = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<pid_t> owner = temporaryOwner(entry->d_name);
        if (!owner || *owner == ::getpid() || ::kill(*owner, 0) == 0 || errno != ESRCH)
            continue;
        struct stat status {};
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// A new file beside the target, removed again unless it has taken the target's place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) {
        const std::string folder = folderOf(target);
        const std::string owner = std::string(temporaryPrefix) + std::to_string(::getpid()) + '-';
        for (int attempt = 0; m_fd < 0; ++attempt) {
            const std::string suffix =
                QByteArray::number(QRandomGenerator::global()->generate(), 36).toStdString();
            m_path = folder + owner + suffix;
            // Created with the usual permissions less the user's umask, as any new file.
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && (errno != EEXIST || attempt == 100))
                fail(errno);
        }
    }
    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_placed)
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(const QByteArray& bytes) {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, std::size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                fail(errno);
            data += written;
            left -= written;
        }
    }
    void takePermissions(mode_t mode) {
        // The replacement keeps the old file's permissions where the system allows it.
        (void)::fchmod(m_fd, mode);
    }
    // Completes the file on the disk and puts it in the target's place.
    void replace(const std::string& target) {
        if (::fsync(m_fd) != 0)
            fail(errno);
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0 && errno != EINTR)
            fail(errno);
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            fail(errno);
        m_placed = true;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_placed = false;
};

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const std::string chosen = QFile::encodeName(path).toStdString();
    const std::string target = finalTarget(chosen);
    const std::optional<mode_t> mode = checkTarget(target, target != chosen);
    removeStaleTemporaries(folderOf(target));
    TemporaryFile file(target);
    if (mode)
        file.takePermissions(*mode);
    file.write(bytes);
    file.replace(target);
}

QString saveFailureMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Не удаётся сохранить файл %1:\n%2").arg(path, reason);
}

void saveFile(const QString& path, const QByteArray& bytes) {
    try {
        writeFileAtomically(path, bytes);
    } catch (const FileWriteError& error) {
        throw std::runtime_error(saveFailureMessage(path, error.reason()).toStdString());
    }
}

} // namespace platform
