/*
 * Builds the text of «О программе» from the program's version, the build date fixed when it was
 * compiled, the session's seed and two folders, the manual pages' and the lab manual's. Each
 * folder is looked for relative to the running program and falls back to the package's place under
 * /usr.
 */
#include "about.h"

#include "program_version.h"

#include <QDir>

namespace {

// The installed folder under the program's prefix, or the package's when the program runs from
// where it was built.
QString installedFolder(const QString& programFolder, const QString& underPrefix) {
    // For a program in /opt/lab/bin this tries /opt/lab/bin/../share/man/man1; when it exists,
    // /opt/lab/share/man/man1 is given, otherwise /usr/share/man/man1.
    const QDir installed(programFolder + QStringLiteral("/../") + underPrefix);
    return installed.exists() ? installed.canonicalPath() : QStringLiteral("/usr/") + underPrefix;
}

} // namespace

QString aboutText(std::uint32_t seed, const QString& programFolder) {
    return QStringLiteral("Исследование обнаружителя сигналов\n\n"
                          "Версия %1, дата сборки %2.\n"
                          "Начальное значение генератора в этом сеансе: %3.\n\n"
                          "Справочные страницы программ: man detector-lab и man detector-measure "
                          "(%4).\n"
                          "Методические указания для чтения вне программы: %5.")
        .arg(QString::fromUtf8(lab::kProgramVersion), QStringLiteral(DETECTOR_LAB_BUILD_DATE))
        .arg(seed)
        .arg(installedFolder(programFolder, QStringLiteral("share/man/man1")),
             installedFolder(programFolder, QStringLiteral("share/doc/detector-lab/manual")) +
                 QStringLiteral("/manual.html"));
}
