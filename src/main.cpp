// Start-up of Velbo Desktop.
#include <cstdio>
#include <cstdlib>

#include "app.h"
#include "application.h"
#include "filetypes1.h"
#include "mainmenubar.h"
#include "msgboxvelbowindow.h"
#include "softwareupdate.h"
#include "startchecks.h"
#include "textfonts.h"
#include "windowmain.h"

namespace {
// Long enough for a copy that is ending (the one an update relaunches us from) to let go of the lock.
constexpr int lockWaitMs = 5000;

/// Says why the program does not start, on stderr and, unless it runs without a window, in the
/// message box; the exit code.
int refuseStart(App& app, const QString& message, bool withWindow) {
    std::fputs(message.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (withWindow)
        app.MsgBoxVelbo(message, false, true);
    return 1;
}
} // namespace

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

    // Held until the program ends: one copy at a time reads and writes the preferences.
    StartChecks::PreferencesLock preferencesLock;
    try {
        const QStringList arguments = QCoreApplication::arguments();
        // The version is only printed: it needs no host and no preferences. Everything else checks
        // the hosts before any request, and takes the lock before any preference is read.
        if (!arguments.contains(QLatin1String("--version"))) {
            const bool withWindow = !arguments.contains(QLatin1String("--self-update"));
            if (const auto refusal = StartChecks::hostRefusal())
                return refuseStart(app, *refusal, withWindow);
            preferencesLock = StartChecks::lockPreferencesFolder(lockWaitMs);
            if (const auto refusal = preferencesLock.refusal())
                return refuseStart(app, *refusal, withWindow);
        }
        if (const auto code = SoftwareUpdate::commandLine(arguments))
            return *code;
        app.Open();
        WindowMain::get();
    } catch (...) {
        Application::reportUnhandled(std::current_exception());
    }
    return QApplication::exec();
}
