// Detector Lab: reads the options, starts the application, the main window with its splash, and
// the event loop.
#include "command_line.h"
#include "main_window/Unit1.h"
#include "model/measure_path.h"
#include "platform/application.h"
#include "platform/end_request.h"
#include "report_command.h"

#include <QFile>
#include <QIcon>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Qt's messages while the application object is made, held back until it exists.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage> heldMessages;
QtMessageHandler qtMessageHandler = nullptr;

// Qt ends the process with abort() when its platform cannot start, which for a desktop program
// means there is no display to open the window on, after several lines of its own about plugins.
// One line saying so, and the status of a call that cannot be served, tell the user more.
void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, context.category ? context.category : "", text});
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const std::string line =
        display && *display
            ? "detector-lab: не удаётся открыть окно на дисплее \"" + std::string(display) +
                  "\"; измерения без окна выполняет detector-measure\n"
            : std::string("detector-lab: нет дисплея, на котором открыть окно (DISPLAY не "
                          "задан); измерения без окна выполняет detector-measure\n");
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Nothing of the half-made application may run its destructors now.
    std::_Exit(2);
}

void passHeldMessages() {
    qInstallMessageHandler(qtMessageHandler);
    for (const HeldMessage& message : heldMessages)
        qtMessageHandler(message.type,
                         QMessageLogContext(nullptr, 0, nullptr, message.category.c_str()),
                         message.text);
    heldMessages.clear();
}

// What stderr says of a report made without a window is ours, one line at most: Qt's notes on
// its platform (no XDG_RUNTIME_DIR, a font replaced) are no concern of the one who asked for it.
void passSeriousMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        qtMessageHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    // The options are read before the application object exists, and Qt is given none of them:
    // only the program's own options are accepted, and Qt's are reported as unknown.
    const lab::StartOptions options =
        lab::parseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    if (options.action == lab::StartOptions::Action::Report) {
        // No window: the report's pages are drawn on the offscreen platform, with or without a
        // display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qtMessageHandler = qInstallMessageHandler(passSeriousMessages);
        platform::Application application(qtArgc, qtArgv);
        return lab::writeReport(options);
    }
    if (options.action != lab::StartOptions::Action::Run)
        return lab::finishWithoutWindow(options);

    qtMessageHandler = qInstallMessageHandler(holdStartMessage);
    platform::Application application(qtArgc, qtArgv);
    passHeldMessages();
    application.setWindowIcon(QIcon(QStringLiteral(":/resources/app_icon.png")));
    try {
        TForm1 Form1(options.seed, detector::measurePathFromEnvironment());
        Form1.journal().setStudent(QString::fromStdString(options.student),
                                   QString::fromStdString(options.group), options.variant);
        Form1.show();
        // A logout asks the program to end: the session goes to its recovery file first.
        platform::onEndRequest(&Form1, [&Form1] { Form1.endOnRequest(); });
        // The user's state folder keeps the session while the program runs, and what a copy that
        // did not quit left there is offered back.
        const QString state =
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        Form1.keepRecoveryFile(state);
        // From the event loop, which a logout during a question or a message can end. A journal
        // asked for is opened instead of offering what copies that did not quit left: those
        // stay for the next start.
        const QString journal = QFile::decodeName(options.journal.c_str());
        QTimer::singleShot(0, &Form1, [&Form1, state, journal] {
            platform::runHandler([&] {
                if (journal.isEmpty())
                    Form1.offerLeftSessions(state);
                else
                    Form1.openJournalAt(journal);
            });
        });
        application.exec();
    } catch (const std::exception& error) {
        platform::reportError(error);
    } catch (...) {
        platform::reportError(QString());
    }
    return 0;
}
