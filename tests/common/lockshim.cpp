// Preloaded into a start of the program, it changes what flock() does on a file named velbo.lock,
// or what chmod() does. With VELBO_LOCKSHIM=stop, the process stops itself (SIGSTOP) at its first
// flock() of the file, after opening it and before locking it, so that a test can hold that start up
// at exactly that moment and let it go on with SIGCONT. With VELBO_LOCKSHIM=nolocks, every flock()
// of the file fails with ENOLCK, as on a file system that takes no locks. With
// VELBO_LOCKSHIM=nochmod, every chmod() fails with EPERM, as on a file system without modes.
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool namesTheLock(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    const char* name = std::strrchr(target, '/');
    return name && std::strcmp(name, "/velbo.lock") == 0;
}

bool modeIs(const char* mode) {
    const char* set = std::getenv("VELBO_LOCKSHIM");
    return set && std::strcmp(set, mode) == 0;
}
} // namespace

extern "C" int flock(int fd, int operation) {
    using Flock = int (*)(int, int);
    static const auto next = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    static std::atomic<bool> stopped{false};
    if ((operation & LOCK_EX) && namesTheLock(fd)) {
        if (modeIs("nolocks")) {
            errno = ENOLCK;
            return -1;
        }
        if (modeIs("stop") && !stopped.exchange(true))
            ::raise(SIGSTOP);
    }
    return next(fd, operation);
}

extern "C" int chmod(const char* path, mode_t mode) {
    using Chmod = int (*)(const char*, mode_t);
    static const auto next = reinterpret_cast<Chmod>(::dlsym(RTLD_NEXT, "chmod"));
    if (modeIs("nochmod")) {
        errno = EPERM;
        return -1;
    }
    return next(path, mode);
}
