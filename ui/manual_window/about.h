// The text of «О программе»: the version, the build date, the session's seed and where the
// tools' manual pages and the lab manual lie.
#pragma once

#include <QString>

#include <cstdint>

// programFolder is the folder of the running program: the manual pages lie in share/man/man1
// beside it once installed, and otherwise where the package puts them.
QString aboutText(std::uint32_t seed, const QString& programFolder);
