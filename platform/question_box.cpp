/*
 * Asks a yes-or-no question through a seam that starts with a QMessageBox. askYesNo passes the
 * default answer to the box through a file-level variable, because the sink signature carries only
 * the text.
 */
#include "question_box.h"

#include "message_box.h"
#include "seam.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace platform {
namespace {

// The default of the question being asked: the sink that tests install takes the text alone.
DefaultAnswer g_defaultAnswer = DefaultAnswer::No;

bool askWithBox(const QString& text) {
    QMessageBox box(QMessageBox::Question, messageCaption(), text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(g_defaultAnswer == DefaultAnswer::Yes ? QMessageBox::Yes
                                                               : QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    // Escape or closing the frame does not return Yes, so it counts as No.
    return box.exec() == QMessageBox::Yes;
}

Seam<bool(const QString&)>& questionSeam() {
    static Seam<bool(const QString&)> seam(askWithBox);
    return seam;
}

} // namespace

bool askYesNo(const QString& text, DefaultAnswer defaultAnswer) {
    // The default is set only for this one question and then put back to No, so nothing else sees
    // a stale Yes.
    g_defaultAnswer = defaultAnswer;
    const bool yes = questionSeam()(text);
    g_defaultAnswer = DefaultAnswer::No;
    return yes;
}

QuestionSink setQuestionSink(QuestionSink sink) {
    return questionSeam().replace(std::move(sink));
}

} // namespace platform
