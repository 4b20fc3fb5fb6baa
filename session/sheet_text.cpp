/*
 * Writes text that starts like a formula behind kTextMark and strips one leading mark when
 * reading, so such text reads back exactly as it was written.
 */
#include "sheet_text.h"

namespace journal {

bool startsLikeFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string sheetText(std::string_view text) {
    if (startsLikeFormula(text))
        return std::string(kTextMark) + std::string(text);
    return std::string(text);
}

std::string typedText(std::string_view cell) {
    if (cell.starts_with(kTextMark))
        cell.remove_prefix(kTextMark.size());
    return std::string(cell);
}

} // namespace journal
