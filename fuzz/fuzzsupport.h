#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QString>

/// What every target shares: the application object the libraries expect (offscreen, with a quiet
/// alert), a fixed time zone, and preferences and temporary files in a folder of their own.
namespace fuzzsupport {

/// Starts the application once; call from LLVMFuzzerInitialize.
void startApplication();

/// A folder that lives as long as the process.
QString scratchFolder();

/// Writes bytes to a file in the scratch folder and returns its path.
QString writeScratchFile(const QString& name, const QByteArray& bytes);

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzzsupport

/// A property of the code under test that the input broke: reported as a crash, so that libFuzzer
/// keeps the input.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
