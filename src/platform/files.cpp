// Where the program keeps its files.
#include "files.h"

#include <QDir>
#include <QStandardPaths>

QString preferencesFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/Velbo");
}

QString temporaryFolder() {
    return QDir::tempPath();
}
