#include "platform/application.h"
#include "platform/message_box.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The last resort, for an exception that escapes an event's delivery: here from an object's
// own event function, with no Qt frame between it and the application's catch that an
// unwinding would skip. It is reported once the delivery is over, and the loop goes on.
TEST(Application, ErrorThatEscapesADeliveryIsReportedAndTheProgramGoesOn) {
    struct Failing : QObject {
        int events = 0;
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            ++events;
            throw std::runtime_error("Диск переполнен");
        }
    } failing;
    platform::MessageRecorder messages;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents(); // the reports themselves are queued calls
    EXPECT_EQ(failing.events, 2);
    EXPECT_EQ(messages.texts(), (std::vector<QString>{"Диск переполнен", "Диск переполнен"}));
}

// A handler connected through the guard reports its own failure at once, while the click that
// ran it is still being delivered: the exception never reaches the event loop, whose catch
// would report it only later, from a queued call.
TEST(Application, GuardedHandlerReportsItsFailureAtItsBoundary) {
    struct Form {
        void Fail() { throw std::runtime_error("Диск переполнен"); }
        void FailWithoutAMessage() { throw 42; }
    } form;
    platform::MessageRecorder messages;
    QPushButton failing;
    QPushButton odd;
    QObject::connect(&failing, &QPushButton::clicked, &failing,
                     platform::guarded(&form, &Form::Fail));
    QObject::connect(&odd, &QPushButton::clicked, &odd,
                     platform::guarded(&form, &Form::FailWithoutAMessage));
    failing.show();
    odd.show();

    QTest::mouseClick(&failing, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), std::vector<QString>{"Диск переполнен"});
    QTest::mouseClick(&odd, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), (std::vector<QString>{"Диск переполнен", ""}));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts().size(), 2u); // reported once, not again by the last resort
}

} // namespace

namespace {

TEST(Application, QtsOwnTextsAreRussian) {
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), "Отмена");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove(u'&'), "Да");
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove(u'&'), "Нет");
}

} // namespace
