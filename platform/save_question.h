// A modal question whether to save work before it is lost, with three answers, reached through a
// sink that tests can replace.
#pragma once

#include <QString>

#include <functional>

namespace platform {

enum class SaveAnswer { Save, DontSave, Cancel };

using SaveQuestionSink = std::function<SaveAnswer(const QString& text)>;

// Asks the question with the buttons «Сохранить», «Не сохранять» and «Отмена» (the keys С, Н
// and О); closing the box by Escape or its frame is «Отмена», which loses nothing.
SaveAnswer askToSave(const QString& text);

// Installs a sink and returns the one it replaces; an empty sink restores the modal box.
SaveQuestionSink setSaveQuestionSink(SaveQuestionSink sink);

} // namespace platform
