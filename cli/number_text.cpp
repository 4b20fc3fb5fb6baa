/*
 * Formats a number with a printf format into a 64-byte buffer, then turns its first point into a
 * comma.
 */
#include "number_text.h"

#include <cstdio>
#include <cstring>

namespace cli {

std::string decimalCommaText(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    if (char* point = std::strchr(text, '.'))
        *point = ',';
    return text;
}

std::string probabilityText(double value) {
    return decimalCommaText("%.4g", value);
}

} // namespace cli
