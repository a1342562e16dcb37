// velbo-localservice: runs the local proofing service in the foreground until Ctrl-C or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <pthread.h>

#include <QLoggingCategory>
#include <QString>

#include "localservice.h"

namespace {
// Printed whenever the arguments cannot be read, before exiting with code 2.
constexpr const char* usage = "usage: velbo-localservice --data DIR [--port N]\n";

struct Options {
    QString dataDir;
    int port = 0;
};

// Reads the arguments strictly as name/value pairs: an unknown name, a port that is not a whole
// decimal in 0..65535, or a missing --data makes it fail. A repeated option keeps its last value.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // A trailing name with no value, such as a lone "--port", is refused instead of being read
        // past the end of argv.
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (name == "--data") {
            options.dataDir = QString::fromLocal8Bit(value);
        } else if (name == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value, &end, 10);
            // end must reach the terminator, so "8080x" fails because strtol stops at the 'x'.
            if (*end != '\0' || port < 0 || port > 65535)
                return false;
            options.port = static_cast<int>(port);
        } else {
            return false;
        }
    }
    return !options.dataDir.isEmpty();
}
} // namespace

int main(int argc, char** argv) {
    Options options;
    // Exit code 2 marks a usage error, and 1 marks a service that would not start.
    if (!parseOptions(argc, argv, options)) {
        std::cerr << usage;
        return 2;
    }
    // Blocked before the server's threads exist, so that they inherit the mask and only sigwait
    // below sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, a client that hangs up in the middle of a reply makes the write fail
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Echo each request, as a web server's access log would.
    QLoggingCategory::setFilterRules(QStringLiteral("velbo.localservice.debug=true"));

    LocalService service(options.dataDir);
    if (service.start(options.port) < 0) {
        std::cerr << "velbo-localservice: cannot start on port " << options.port << " with data in "
                  << options.dataDir.toStdString() << "\n";
        return 1;
    }
    if (service.wasSeeded())
        std::cout << "Created a new data folder: " << options.dataDir.toStdString() << "\n";
    std::cout << "Sample account: e-mail " << LocalService::sampleEmail << ", password "
              << LocalService::samplePassword << "\n"
              << "Second account: e-mail " << LocalService::secondEmail << ", password "
              << LocalService::secondPassword << "\n"
              << "Scripts at " << service.baseUrl().toStdString() << "\n"
              << "Images at " << service.imageBaseUrl().toStdString() << " (certificate "
              << service.certificatePath().toStdString() << ")\n"
              << "Ctrl-C stops." << std::endl;

    // sigwait blocks main until SIGINT or SIGTERM is pending. Because every thread has both
    // signals blocked, they arrive here instead of running the default action, which would end the
    // process without stop().
    int received = 0;
    sigwait(&stopSignals, &received);
    std::cout << "Stopping." << std::endl;
    // The service is stopped explicitly before main returns and the service object is destroyed.
    service.stop();
    return 0;
}
