// Test entry point shared by every test executable.
#include <cstdlib>

#include "application.h"
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "system.h"
#include "textfonts.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep the user's real preferences out of reach, and never let a test that forgot to point the
    // program at the local service reach a host elsewhere.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("TMPDIR", home.path().toUtf8());
    for (const char* name :
         {"VELBO_SERVICE_URL", "VELBO_SECURE_SERVICE_URL", "VELBO_IMAGE_URL", "VELBO_WEB_URL"})
        qputenv(name, "http://127.0.0.1:9");
    Application app(argc, argv);
    // The program's own start: its fonts, whatever this machine has installed.
    TextFonts::registerFonts();
    QApplication::setQuitOnLastWindowClosed(false);
    setBeepHandler([] {});
    setPlainAlertHandler([](const QString&) {});
    setOpenUrlHandler([](const QString&) {});
    return RUN_ALL_TESTS();
}
