// Entry point of the widget tests: the program's own application object (with its error
// report) on the offscreen platform and in the C locale, both fixed before it exists, so that
// results do not depend on the machine's display or language.
#include "platform/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    QLocale::setDefault(QLocale::c());
    platform::Application app(argc, argv);
    // Settings the program keeps (the report's title page) go to a folder of the run's own, and
    // no preset of the machine's /etc/xdg reaches the tests.
    const QString settings = QDir::temp().filePath(
        QStringLiteral("detector-lab-tests-%1").arg(QCoreApplication::applicationPid()));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings + "/user");
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settings + "/system");
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    QDir(settings).removeRecursively();
    return status;
}
