// A modal question for a whole number within limits, reached through a sink that tests can
// replace.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace platform {

using NumberSink = std::function<std::optional<int>(const QString& text, int minimum, int maximum)>;

// Asks for a whole number from minimum to maximum; none when the user cancels.
std::optional<int> askNumber(const QString& text, int minimum, int maximum);

// Installs a sink and returns the one it replaces; an empty sink restores the modal box.
NumberSink setNumberSink(NumberSink sink);

} // namespace platform
