/*
 * Asks save, don't save or cancel through a seam whose real sink is a QMessageBox with three
 * buttons of its own. askToSave forwards to the installed sink, and setSaveQuestionSink swaps that
 * sink.
 */
#include "save_question.h"

#include "message_box.h"
#include "seam.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace platform {
namespace {

SaveAnswer askWithBox(const QString& text) {
    // Starts with no standard buttons, so only the three added below appear.
    QMessageBox box(QMessageBox::Question, messageCaption(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Our own words on the buttons, whatever translation of Qt's is installed; each answers to
    // its underlined letter, as the menus' items do.
    QPushButton* save = box.addButton(QStringLiteral("&Сохранить"), QMessageBox::AcceptRole);
    QPushButton* dontSave =
        box.addButton(QStringLiteral("&Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Отмена"), QMessageBox::RejectRole);
    // Enter chooses Save, and Escape presses Cancel.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // Buttons are compared by pointer, not by role.
    if (box.clickedButton() == save)
        return SaveAnswer::Save;
    if (box.clickedButton() == dontSave)
        return SaveAnswer::DontSave;
    // Cancel is also the answer when the box closes with no button clicked, so Cancel is returned
    // whenever neither Save nor Don't save was clicked.
    return SaveAnswer::Cancel;
}

Seam<SaveAnswer(const QString&)>& saveQuestionSeam() {
    static Seam<SaveAnswer(const QString&)> seam(askWithBox);
    return seam;
}

} // namespace

SaveAnswer askToSave(const QString& text) {
    return saveQuestionSeam()(text);
}

SaveQuestionSink setSaveQuestionSink(SaveQuestionSink sink) {
    return saveQuestionSeam().replace(std::move(sink));
}

} // namespace platform
