// Takes the preferences folder's lock as a start of the program does, and says on stdout, in one
// line, what came of it: "held", "running", "refused <why>" or "unlocked". Holding the lock, it keeps
// it until its standard input ends, so that a test can start another beside it.
#include <cstdio>

#include <QCoreApplication>

#include "startchecks.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Assigned as the program's start assigns it, to a lock that lives until the end.
    StartChecks::PreferencesLock lock;
    lock = StartChecks::lockPreferencesFolder(0);
    if (lock.held())
        std::puts("held");
    else if (lock.otherCopyRunning())
        std::puts("running");
    else if (const auto refusal = lock.refusal())
        std::printf("refused %s\n", refusal->toLocal8Bit().constData());
    else
        std::puts("unlocked");
    std::fflush(stdout);
    if (lock.held())
        while (std::getchar() != EOF) {
        }
    return 0;
}
