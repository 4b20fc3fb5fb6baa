// The middle-click paste of the X primary selection into the numeric entry field, with a real
// X server: the offscreen platform has no primary selection. Run by on_own_x_server.sh.
#include "controls/EditFloatUnit.h"

#include "platform/locale_numbers.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

struct MiddleClickCase {
    const char* before;
    int selectionLength; // selected from the start; the click drops the selection first
    qsizetype selectionSize;
    const char* after;
};

TEST(MiddleClick, PastesThePrimarySelectionNoFurtherThanTheTypingLimit) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard->supportsSelection());
    const platform::ScopedDecimalSeparator separator(u'.');
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new TEditFloat(&window);
    layout->addWidget(field);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->setMaxLength(4);

    const MiddleClickCase cases[] = {
        {"1", 0, 10010, "1777"},
        {"1", 0, 1000000, "1777"},
        {"12", 2, 1, "127"},
        {"1234", 0, 3, "1234"},
        {"0.000123457", 0, 1, "0.000123457"},
    };
    for (const MiddleClickCase& c : cases) {
        clipboard->setText(QString(c.selectionSize, u'7'), QClipboard::Selection);
        ASSERT_EQ(clipboard->text(QClipboard::Selection).size(), c.selectionSize);
        field->setText(QString::fromUtf8(c.before));
        field->setSelection(0, c.selectionLength);
        // At the right end of the field, behind the text.
        QTest::mouseClick(field, Qt::MiddleButton, Qt::NoModifier,
                          QPoint(field->width() - 2, field->height() / 2));
        // Only the start of a text that ran past the limit is worth printing.
        EXPECT_EQ(field->text().left(20).toStdString(), c.after)
            << c.before << " with " << c.selectionSize << " characters selected elsewhere";
        EXPECT_EQ(field->text().size(), qsizetype(std::strlen(c.after)));
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
