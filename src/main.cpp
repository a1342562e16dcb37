// Start-up of Velbo Desktop.
#include <cstdio>
#include <cstdlib>

#include "app.h"
#include "application.h"
#include "filetypes1.h"
#include "mainmenubar.h"
#include "msgboxvelbowindow.h"
#include "softwareupdate.h"
#include "textfonts.h"
#include "windowmain.h"

int main(int argc, char** argv) {
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    FileTypes1::Jpeg();
    Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velbo"));
    QApplication::setApplicationVersion(App::longVersion());
    TextFonts::registerFonts();

    App app;
    // After a crash report the state is not to be trusted: end at once, with the exit code asked for.
    app.quitHandler = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };
    Application::setUnhandledExceptionHandler(
        [&app](const std::exception_ptr& error) { return app.UnhandledException(error); });
    MainMenuBar::instance();
    MsgBoxVelboWindow::install();

    try {
        if (const auto code = SoftwareUpdate::commandLine(QCoreApplication::arguments()))
            return *code;
        app.Open();
        WindowMain::get();
    } catch (...) {
        Application::reportUnhandled(std::current_exception());
    }
    return QApplication::exec();
}
