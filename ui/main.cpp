// Detector Lab: reads the options, starts the application, the main window with its splash, and
// the event loop.
#include "Unit1.h"
#include "application.h"
#include "command_line.h"
#include "measure_path.h"

#include <QIcon>

#include <exception>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // The options are read before the application object exists, and Qt is given none of them:
    // only the program's own options are accepted, and Qt's are reported as unknown.
    const lab::StartOptions options =
        lab::parseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    if (options.action != lab::StartOptions::Action::Run)
        return lab::finishWithoutWindow(options);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};

    platform::Application application(qtArgc, qtArgv);
    application.setWindowIcon(QIcon(QStringLiteral(":/resources/app_icon.png")));
    try {
        TForm1 Form1(options.seed, detector::measurePathFromEnvironment());
        Form1.journal().setStudent(QString::fromStdString(options.student),
                                   QString::fromStdString(options.group), options.variant);
        Form1.show();
        application.exec();
    } catch (const std::exception& error) {
        platform::reportError(error);
    } catch (...) {
        platform::reportError(QString());
    }
    return 0;
}
