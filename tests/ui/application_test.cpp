#include "application.h"
#include "message_box.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Application, ErrorInAHandlerIsReportedAndTheProgramGoesOn) {
    platform::MessageRecorder messages;
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        throw std::runtime_error("Диск переполнен");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 2);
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
