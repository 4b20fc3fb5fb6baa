// The message box seam: texts reach the installed sink, and recorders and scoped sinks nest.
#include "platform/message_box.h"
#include "platform/seam.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MessageSink, ReceivesTheTextsAndHandsBackThePreviousSink) {
    std::vector<QString> seen;
    platform::MessageSink previous =
        platform::setMessageSink([&seen](const QString& text) { seen.push_back(text); });
    platform::showMessage(QStringLiteral("первое"));
    // Putting the earlier sink back returns the lambda installed above, so calling it directly
    // still appends to seen.
    platform::MessageSink mine = platform::setMessageSink(previous);
    ASSERT_TRUE(mine);
    mine(QStringLiteral("второе"));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("первое"), QStringLiteral("второе")}));
}

TEST(MessageRecorder, RecordsWhileItLivesAndRestoresTheOuterOne) {
    platform::MessageRecorder outer;
    platform::showMessage(QStringLiteral("a"));
    {
        platform::MessageRecorder inner;
        platform::showMessage(QStringLiteral("b"));
        // While the inner recorder lives it alone receives texts, so "b" never reaches the outer
        // one, whose list below holds only "a" and "c".
        EXPECT_EQ(inner.texts(), std::vector<QString>{QStringLiteral("b")});
    }
    platform::showMessage(QStringLiteral("c"));
    EXPECT_EQ(outer.texts(), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(ScopedService, HoldsItsReplacementThenPutsBackTheOneBefore) {
    platform::MessageRecorder outer;
    std::vector<QString> seen;
    {
        // The guard installs the lambda through the setter named in its template argument and, on
        // leaving the block, reinstalls the sink it replaced. Here that sink is the outer
        // recorder, which is why "b" lands there and not in seen.
        platform::ScopedService<platform::setMessageSink> inner(
            [&seen](const QString& text) { seen.push_back(text); });
        platform::showMessage(QStringLiteral("a"));
    }
    platform::showMessage(QStringLiteral("b"));
    EXPECT_EQ(seen, std::vector<QString>{QStringLiteral("a")});
    EXPECT_EQ(outer.texts(), std::vector<QString>{QStringLiteral("b")});
}

TEST(MessageBox, CarriesTheProgramsTitle) {
    EXPECT_EQ(platform::messageCaption(), QStringLiteral("Исследование обнаружителя сигналов"));
}

} // namespace
