#pragma once

// The memory state the benchmarks pin and the peak resident memory they report.
#include <malloc.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace benchmemory {

/// Pins glibc's choice for large blocks: warm (false), where freed memory stays on the heap, or
/// fresh pages (true), where every large block is mapped and unmapped each time.
inline void setMemoryState(bool freshPages) {
    mallopt(M_MMAP_THRESHOLD, freshPages ? 128 * 1024 : 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, freshPages ? 128 * 1024 : 1024 * 1024 * 1024);
}

/// Sets the peak that peakMemoryMB() reads back to the current resident size.
inline void resetPeakMemory() {
    // Linux sets VmHWM back to the current resident size on "5".
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

/// The process's peak resident memory in MB (VmHWM): since its start, or since the last
/// resetPeakMemory(). 0 when it cannot be read.
inline double peakMemoryMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

} // namespace benchmemory
