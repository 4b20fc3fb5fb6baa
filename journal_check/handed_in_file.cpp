/*
 * Reads a handed-in file by opening it without blocking, checking the type and size of what was
 * actually opened, then reading in chunks that may never add up to more than kLargestFile bytes.
 * readJournalFile parses those bytes with readJournal, hashes them, and turns the file away when
 * replayWork counts more measurements than the budget allows. journalsInFolder lists the candidate
 * files in a folder, and systemProblem turns errno values into the Russian messages the other
 * steps return.
 */
#include "handed_in_file.h"

#include "file_digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string_view>

namespace journal {
namespace {

// One message covers every way a file can be too large: its stated size, bytes that go on coming
// while it is read, and EFBIG or EOVERFLOW.
const std::string kTooLarge = "файл больше 64 МБ, это не журнал";

// Why a file of this type is not read; empty for a regular file.
std::string typeProblem(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "это папка, а не файл";
    if (S_ISFIFO(mode))
        return "это канал (FIFO), а не файл";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "это устройство, а не файл";
    return "это не обычный файл";
}

// Closes the descriptor however the reading ends.
class OpenFile {
public:
    // A failed open gives a negative descriptor, which the destructor leaves alone; with copying
    // deleted, each descriptor is closed once.
    explicit OpenFile(int fd) : m_fd(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

constexpr std::string_view kJournalSuffixes[] = {".csv", ".xlsx", ".ods"};

// The name is taken by value and lower-cased, so "A.CSV" matches while "a.csv.bak" does not.
bool hasJournalSuffix(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(kJournalSuffixes), std::end(kJournalSuffixes),
                       [&](std::string_view suffix) { return name.ends_with(suffix); });
}

} // namespace

std::vector<std::string> journalsInFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a folder that cannot be opened gives an empty loop and so no
    // paths.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code typeError;
        const std::string name = entry.path().filename().string();
        // directory_entry::is_regular_file follows a symbolic link to its target, and with
        // typeError it returns false instead of throwing.
        if (hasJournalSuffix(name) && entry.is_regular_file(typeError))
            names.push_back(name);
    }
    // Bare names are sorted before the folder is joined on, so the order follows the names byte by
    // byte.
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back((std::filesystem::path(folder) / name).string());
    return paths;
}

std::string systemProblem(int error) {
    switch (error) {
    case ENOENT:
        return "нет такого файла";
    case EACCES:
    case EPERM:
        return "нет доступа к файлу";
    case EISDIR:
        return "это папка, а не файл";
    case ENOTDIR:
        return "часть пути — не папка";
    case ELOOP:
        return "символические ссылки на пути замыкаются в круг";
    case ENAMETOOLONG:
        return "слишком длинное имя файла";
    case ENXIO:
    case ENODEV:
        return "это не обычный файл";
    case EIO:
        return "ошибка ввода-вывода при чтении";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    case ENOMEM:
        return "не хватает памяти";
    case EFBIG:
    case EOVERFLOW:
        return kTooLarge;
    default:
        // Any other errno is named by its number.
        return "не удаётся прочитать файл (системная ошибка " + std::to_string(error) + ")";
    }
}

std::variant<std::string, FileProblem> readHandedInFile(const std::string& path) {
    // Without O_NONBLOCK opening a pipe would wait for a writer before the type could be seen.
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd() < 0)
        return FileProblem{systemProblem(errno)};
    struct stat status {};
    // fstat on the open descriptor checks the file that was opened, not whatever the path names a
    // moment later.
    if (::fstat(file.fd(), &status) != 0)
        return FileProblem{systemProblem(errno)};
    if (std::string problem = typeProblem(status.st_mode); !problem.empty())
        return FileProblem{std::move(problem)};
    // A regular file's stated size is checked before any reading; the read loop checks again.
    if (static_cast<std::size_t>(status.st_size) > kLargestFile)
        return FileProblem{kTooLarge};
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        // A read cut short by a signal is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FileProblem{systemProblem(errno)};
        // A read of zero bytes means end of file; the bytes gathered so far are the result.
        if (got == 0)
            return bytes;
        // A file may grow while it is read, or say less than it holds.
        if (bytes.size() + static_cast<std::size_t>(got) > kLargestFile)
            return FileProblem{kTooLarge};
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::variant<JournalFile, FileProblem>
readJournalFile(const std::string& path, const ReplaySettings& settings, std::uint64_t budget) {
    auto bytes = readHandedInFile(path);
    if (auto* problem = std::get_if<FileProblem>(&bytes))
        return std::move(*problem);
    auto read = readJournal(std::get<std::string>(bytes));
    if (auto* file = std::get_if<JournalFile>(&read)) {
        // The hash is taken over the same bytes that readJournal parsed.
        file->sha256 = sha256Hex(std::get<std::string>(bytes));
        const ReplayWork work = replayWork(file->rows, settings, budget);
        // A file whose replay would take more measurements than the budget is refused with
        // workRefusal's text before any replay is run.
        if (work.measurements > budget)
            return FileProblem{workRefusal(work, budget), true};
    }
    return read;
}

} // namespace journal
