// Writing a whole file at once: through a temporary file that replaces the target only when
// complete, with the cause of any failure told in Russian.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace platform {

// Why a file could not be written: the usual causes (no space, quota, read-only file system,
// permission, missing folder, a folder in the way) in our own words, any other in the system's.
QString fileErrorReason(int error);

// A file that could not be written, with the reason to show to the user.
class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const QString& reason);
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// Writes the bytes to the file that the path finally names, symbolic links followed (also a
// link to a file that does not exist yet): the link stays a link and the file it names is
// replaced. The bytes go to a temporary file in the target's folder, which takes the target's
// place only once it is complete, so a failed write leaves any existing file as it was. Its
// name is short (.detector-lab-PID-SUFFIX), so every name the file system takes can be saved;
// such files left in the folder by a process of ours that was killed during a save are removed
// first. A target that exists but is not a regular file (a folder, a device, a pipe, a socket)
// is refused. Throws FileWriteError.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// What the user reads when a file could not be saved: the file's name and the reason.
QString saveFailureMessage(const QString& path, const QString& reason);

// Saves the bytes by writeFileAtomically; a failure throws std::runtime_error with the
// saveFailureMessage, which the handler that asked for the save shows.
void saveFile(const QString& path, const QByteArray& bytes);

} // namespace platform
