// The preferences file: whatever it holds is read without harm, and what the store holds in memory
// is what it reads back after a save, also after a setting that carries the file's own markers.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>

#include "fuzzsupport.h"
#include "preferences.h"

namespace {

QString savedPath() {
    return QDir(fuzzsupport::scratchFolder()).filePath(QStringLiteral("saved.txt"));
}

/// Saves the store and reads the copy back into a store of its own.
Preferences savedAndReadBack(Preferences& prefs) {
    prefs.save(savedPath());
    return Preferences(savedPath());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const QString key = QString::fromStdString(input.ConsumeRandomLengthString(64));
    const QString value = QString::fromStdString(input.ConsumeRandomLengthString(256));
    const QByteArray file = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    Preferences prefs(fuzzsupport::writeScratchFile(QStringLiteral("input.txt"), file));
    FUZZ_CHECK(prefs.isUsable());
    FUZZ_CHECK(savedAndReadBack(prefs).getAllValues() == prefs.getAllValues());

    prefs.setValue(key, value);
    const Preferences readBack = savedAndReadBack(prefs);
    FUZZ_CHECK(readBack.getAllValues() == prefs.getAllValues());
    FUZZ_CHECK(readBack.getValue(key) == prefs.getValue(key));
    return 0;
}
