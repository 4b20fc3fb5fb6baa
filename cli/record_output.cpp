#include "record_output.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

// Cuts the written part of a failed record off the end of a regular file. It touches nothing
// when the file has grown past those bytes, so it never removes what another writer appended.
void takeBackPartialRecord(int fd, std::size_t written) {
    struct stat status {};
    if (written == 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    const off_t end = lseek(fd, 0, SEEK_CUR);
    if (end < static_cast<off_t>(written) || end != status.st_size)
        return;
    if (ftruncate(fd, end - static_cast<off_t>(written)) != 0)
        return; // the record stays cut; the failure that led here is what the user hears of
}

// Waits until a non-blocking descriptor takes data again.
bool waitUntilWritable(int fd) {
    pollfd wanted{fd, POLLOUT, 0};
    while (poll(&wanted, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

} // namespace

void writeRecord(int fd, std::string_view record) {
    std::size_t written = 0;
    while (written < record.size()) {
        const ssize_t count = ::write(fd, record.data() + written, record.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
            continue;
        }
        const int error = count == 0 ? EIO : errno; // no progress and no cause: treat as failed
        if (error == EINTR)
            continue;
        if ((error == EAGAIN || error == EWOULDBLOCK) && waitUntilWritable(fd))
            continue;
        takeBackPartialRecord(fd, written);
        throw OutputError{error};
    }
}

std::string outputFailureReason(int error) {
    switch (error) {
    case ENOSPC:
        return "нет места на диске";
    case EDQUOT:
        return "превышена дисковая квота";
    case EFBIG:
        return "превышен допустимый размер файла";
    case EIO:
        return "ошибка ввода-вывода";
    case EPIPE:
        return "читающая сторона канала закрыта";
    case EBADF:
        return "вывод закрыт или не открыт для записи";
    case EACCES:
    case EPERM:
        return "нет прав на запись";
    case EROFS:
        return "файловая система только для чтения";
    default:
        return std::strerror(error);
    }
}

} // namespace cli
