// libFuzzer target without widgets: the number grammar and the commit rules of the numeric
// entry field. A commit keeps the value within the limits, and the text it shows commits
// again without a message and then stays as it is.
#include "entry/edit_float_rules.h"
#include "entry/field_numbers.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

double takeDouble(const uint8_t*& data, size_t& size) {
    double value = 0.0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    return value;
}

void require(bool condition) {
    if (!condition)
        std::abort();
}

void checkGrammar(const std::u16string& text) {
    for (const char16_t separator : {u'.', u','}) {
        const std::optional<double> number = entry::readNumber(text, separator);
        if (!number)
            continue;
        require(!std::isnan(*number));
        // The shortest text of a number reads back as that number.
        require(entry::readNumber(entry::numberToExactText(*number, separator), separator) ==
                number);
    }
}

void checkCommit(const std::u16string& text, double previous,
                 const editfloat::Settings& settings, char16_t separator) {
    const editfloat::Commit first = editfloat::commit(text, previous, settings, separator);
    require(first.value >= settings.min && first.value <= settings.max);
    require(first.modified == (first.value != previous));
    if (!std::isfinite(first.value))
        return; // an infinite limit: its text does not read as a number
    const editfloat::Commit second =
        editfloat::commit(first.shown, first.value, settings, separator);
    require(second.corrections.empty());
    const editfloat::Commit third =
        editfloat::commit(second.shown, second.value, settings, separator);
    require(third.corrections.empty() && !third.modified && third.shown == second.shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;
    const double first = takeDouble(data, size);
    const double second = takeDouble(data, size);
    double previous = takeDouble(data, size);
    const std::u16string text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .toStdU16String();
    checkGrammar(text);

    // A field's own state: limits in order and its value between them.
    if (std::isnan(first) || std::isnan(second))
        return 0;
    const editfloat::Settings settings{std::min(first, second), std::max(first, second),
                                       (flags & 0x01) != 0, (flags & 0x02) != 0};
    previous =
        std::isnan(previous) ? settings.min : std::clamp(previous, settings.min, settings.max);
    checkCommit(text, previous, settings, (flags & 0x04) ? u',' : u'.');
    return 0;
}
