/*
 * Sets up what every fuzz target shares for one process: a temporary folder that lasts the whole
 * run, one application object built after the environment is set, and writing input bytes into
 * that folder. startApplication sets the time zone, the offscreen platform and the configuration
 * home before it builds the application, so that the application starts with them. The scratch
 * folder is made on first use, and scratchFolder and writeScratchFile return paths inside it.
 */
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "application.h"
#include "system.h"

namespace fuzzsupport {

QString scratchFolder() {
    // A function-local static: the folder is made on the first call and removed at process exit,
    // and every later call returns the same path.
    static QTemporaryDir folder;
    return folder.path();
}

void startApplication() {
    // Static, because the application object keeps using argc and argv for its whole life, so they
    // must outlive this call.
    static int argc = 1;
    static char name[] = "velbo-fuzz";
    static char* argv[] = {name, nullptr};
    // Service dates are local times: a fixed zone keeps a daylight-saving gap from moving them.
    qputenv("TZ", "UTC");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Preferences go to a config folder inside the scratch folder rather than the user's own
    // configuration.
    qputenv("XDG_CONFIG_HOME", QDir(scratchFolder()).filePath(QStringLiteral("config")).toUtf8());
    // Static, so a second call builds no second application.
    static Application app(argc, argv);
    // Handlers that do nothing, so no input can make a run beep, show an alert or open a URL.
    setBeepHandler([] {});
    setPlainAlertHandler([](const QString&) {});
    setOpenUrlHandler([](const QString&) {});
}

QString writeScratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(scratchFolder()).filePath(name);
    QFile file(path);
    // A failed open or a short write aborts, because a target that ran on a partial file would
    // check the wrong input.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

} // namespace fuzzsupport
