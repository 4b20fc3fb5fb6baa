/*
 * Gives the decimal separator: a process-wide override when one is set, otherwise the system
 * locale's.
 */
#include "locale_numbers.h"

#include <QLocale>

namespace platform {
namespace {

// A function-local static, so every caller shares one override from its first use.
std::optional<QChar>& separatorOverride() {
    static std::optional<QChar> mark;
    return mark;
}

} // namespace

QChar decimalSeparator() {
    if (separatorOverride())
        return *separatorOverride();
    const QString mark = QLocale::system().decimalPoint();
    return mark.isEmpty() ? QChar(u'.') : mark.front();
}

std::optional<QChar> overrideDecimalSeparator(std::optional<QChar> mark) {
    const std::optional<QChar> previous = separatorOverride();
    separatorOverride() = mark;
    return previous;
}

// Saves the override it replaces so the destructor can put it back. Nested scopes unwind in order:
// with ',' and then '.' held, leaving the inner scope restores ','.
ScopedDecimalSeparator::ScopedDecimalSeparator(QChar mark)
    : m_previous(overrideDecimalSeparator(mark)) {}

ScopedDecimalSeparator::~ScopedDecimalSeparator() {
    overrideDecimalSeparator(m_previous);
}

} // namespace platform
