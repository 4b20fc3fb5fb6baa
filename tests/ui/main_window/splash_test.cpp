/*
 * Tests the splash that a new main window shows. It must appear frameless, on top and centred at
 * 400 by 300, with a five-second timer and the starting cursor. A left click or the timer frees it
 * and restores the default cursor. Other buttons leave it up, and the window below keeps working.
 * The fixture fixes the screen size, and its TearDown puts the cursor back, because a splash left
 * up keeps the starting cursor set across tests.
 */
#include "main_window/HelloUnit.h"
#include "main_window/Unit1.h"
#include "platform/screen.h"
#include "platform/screen_cursor.h"
#include "platform/seam.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::ScreenCursor;

// Scans the top-level widgets for the splash. The QPointer it returns turns null once the splash
// is deleted, which is how the tests see it was freed.
QPointer<THelloForm> findSplash() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<THelloForm*>(w))
            return splash;
    return nullptr;
}

class Splash : public ::testing::Test {
protected:
    void TearDown() override { platform::setScreenCursor(ScreenCursor::Default); }
    platform::ScopedService<platform::setScreenSizeSource> m_screen{
        [] { return QSize(1920, 1080); }};
};

TEST_F(Splash, ShowsOnTopWithTheStartingCursor) {
    TForm1 window(0u);
    QPointer<THelloForm> splash = findSplash();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(splash->size(), QSize(400, 300));
    // The splash is centred on the primary screen, not on the main window.
    EXPECT_EQ(splash->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    EXPECT_TRUE(splash->Timer1.isActive());
    EXPECT_EQ(splash->Timer1.interval(), 5000);
    EXPECT_EQ(platform::screenCursor(), ScreenCursor::AppStart);
    auto* picture = splash->findChild<QLabel*>("Image1");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixmap().size(), QSize(400, 300));
}

TEST_F(Splash, ClickClosesAndFreesIt) {
    TForm1 window(0u);
    window.show();
    QPointer<THelloForm> splash = findSplash();
    ASSERT_TRUE(splash);
    QTest::mouseClick(splash->findChild<QLabel*>("Image1"), Qt::LeftButton);
    // Flushes deferred deletions so that a splash freed by a later delete is already gone when the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(splash);
    EXPECT_EQ(platform::screenCursor(), ScreenCursor::Default);
    // Besides the platform cursor, no Qt override cursor may remain.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(Splash, OtherButtonsLeaveItUp) {
    TForm1 window(0u);
    window.show();
    QPointer<THelloForm> splash = findSplash();
    ASSERT_TRUE(splash);
    // Every button except the left one, each followed by the same flush, must leave the splash
    // alive and shown.
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::BackButton}) {
        QTest::mouseClick(splash->findChild<QLabel*>("Image1"), button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(splash) << "button " << button;
        EXPECT_TRUE(splash->isVisible());
    }
    // With the splash still up, the starting cursor is still set; TearDown resets it.
    EXPECT_EQ(platform::screenCursor(), ScreenCursor::AppStart);
}

TEST_F(Splash, TimerClosesItOnceAndStops) {
    TForm1 window(0u);
    QPointer<THelloForm> splash = findSplash();
    ASSERT_TRUE(splash);
    // The real timer and handler, at a shorter interval so the test does not wait five seconds.
    splash->Timer1.setInterval(10);
    // Polls while processing events for up to three seconds; the 10 ms timer must fire its handler
    // and free the splash well within that.
    QTRY_VERIFY_WITH_TIMEOUT(!splash, 3000);
    EXPECT_EQ(platform::screenCursor(), ScreenCursor::Default);
}

TEST_F(Splash, WindowWorksWhileTheSplashIsUp) {
    TForm1 window(0u);
    window.show();
    QPointer<THelloForm> splash = findSplash();
    ASSERT_TRUE(splash);
    // The splash does not block the main window: a menu action still changes the setup box under
    // it.
    window.form().N6->trigger();
    EXPECT_EQ(window.form().ComboBox1->currentIndex(), 1);
    EXPECT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
}

TEST_F(Splash, ExitWhileTheSplashIsUpEndsTheProgram) {
    auto window = std::make_unique<TForm1>(0u);
    window->show();
    QPointer<THelloForm> splash = findSplash();
    ASSERT_TRUE(splash);
    // Exit is triggered from inside the event loop, as the menu would. The five-second timer ends
    // the loop with 1 if exit never comes, so a hang shows as a wrong return value instead of a
    // stuck test.
    QTimer::singleShot(0, window->form().N13, &QAction::trigger);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Destroying the window must also take the splash with it.
    window.reset();
    EXPECT_FALSE(splash);
}

} // namespace
