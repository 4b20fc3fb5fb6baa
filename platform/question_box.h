// A modal yes-or-no question, reached through a sink that tests can replace.
#pragma once

#include <QString>

#include <functional>

namespace platform {

using QuestionSink = std::function<bool(const QString& text)>;

// Which button Enter presses in the box.
enum class DefaultAnswer { No, Yes };

// Asks the question with Yes and No buttons; true when the user answers Yes. Enter answers No
// unless the question says otherwise: where No throws something away, Yes is the safe default.
bool askYesNo(const QString& text, DefaultAnswer defaultAnswer = DefaultAnswer::No);

// Installs a sink and returns the one it replaces; an empty sink restores the modal box.
QuestionSink setQuestionSink(QuestionSink sink);

} // namespace platform
