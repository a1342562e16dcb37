// The program's command-line requests: its version, and an update without a window.
#include <cstdio>

#include <QCoreApplication>

#include "app.h"
#include "softwareupdate.h"
#include "threaddownloadupdate.h"

namespace {
// Each line is flushed at once, so lines written to stdout and stderr appear in the order they
// were written.
void printLine(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// The download thread makes progress only inside CoopThread::runSlice. This loop drives it and
// lets events run for up to 10 ms between slices.
void waitForDownload(const ThreadDownloadUpdate& thread) {
    while (thread.state() != CoopThread::State::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        CoopThread::runSlice();
    }
}

/// Checks, downloads a newer version when one is out, and installs it: the program then quits and
/// the update script relaunches the new version.
int selfUpdate() {
    using namespace SoftwareUpdate;
    App& app = App::get();
    const auto previousBox = app.messageBox;
    // Any question the installer asks is printed to stderr and answered No. The previous box is
    // put back on every return.
    app.messageBox = [](const QString& text, bool, bool) {
        printLine(stderr, text);
        return false;
    };
    bool quitRequested = false;
    const auto previousQuit = installHooks().quit;
    // The quit is recorded rather than carried out, so this function can still return an exit
    // code.
    installHooks().quit = [&quitRequested] { quitRequested = true; };

    ThreadDownloadUpdate thread;
    // This local thread is not a child of the main window, so the check can ask for a download
    // only through runUpdateDownloader.
    bool onOffer = UpdateIsAvailable(false);
    if (runUpdateDownloader) {
        runUpdateDownloader = false;
        thread.run();
        waitForDownload(thread);
        if (downloadStatus != QLatin1String("finished")) {
            printLine(stdout, QStringLiteral("The update could not be downloaded. Please try again later."));
            installHooks().quit = previousQuit;
            app.messageBox = previousBox;
            return 1;
        }
        // The second check finds the archive just downloaded and reports it as on offer.
        onOffer = UpdateIsAvailable(false);
    }
    printLine(stdout, Title);
    printLine(stdout, message);
    int code = lastCheckFailed ? 1 : 0;
    if (onOffer && !paidUpgrade) {
        LaunchInstaller();
        // Exit code 0 only when LaunchInstaller reached its quit step, that is, once the script
        // has started.
        code = quitRequested ? 0 : 1;
    }
    installHooks().quit = previousQuit;
    app.messageBox = previousBox;
    return code;
}
} // namespace

namespace SoftwareUpdate {

std::optional<int> commandLine(const QStringList& arguments) {
    // --version is answered first, even when --self-update is also given.
    if (arguments.contains(QLatin1String("--version"))) {
        printLine(stdout, App::longVersion());
        return 0;
    }
    if (arguments.contains(QLatin1String("--self-update")))
        return selfUpdate();
    return std::nullopt;
}

} // namespace SoftwareUpdate
