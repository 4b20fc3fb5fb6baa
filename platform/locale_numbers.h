// The user's decimal separator, which the numeric entry field reads and writes numbers with.
#pragma once

#include <QChar>

#include <optional>

namespace platform {

// The decimal separator of the user's locale, a full stop when the locale gives none, or the
// fixed mark that overrideDecimalSeparator installed.
QChar decimalSeparator();

// Fixes the decimal separator to a mark (std::nullopt returns to the locale's) and returns
// the override it replaces.
std::optional<QChar> overrideDecimalSeparator(std::optional<QChar> mark);

// Holds a fixed decimal separator while it lives.
class ScopedDecimalSeparator {
public:
    explicit ScopedDecimalSeparator(QChar mark);
    ~ScopedDecimalSeparator();
    ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
    ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

private:
    std::optional<QChar> m_previous;
};

} // namespace platform
