// Stores a sign-in in the preferences (XDG_CONFIG_HOME/Velbo), as the "My Account" window does, so
// that the program starts signed in.
#include <cstdio>

#include <QCoreApplication>

#include "globals.h"
#include "preferences.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: storesignin EMAIL PASSWORD\n");
        return 2;
    }
    Preferences prefs;
    prefs.setValue(QStringLiteral("email"), QString::fromLocal8Bit(argv[1]));
    prefs.setValue(QStringLiteral("password"),
                   Globals::PWencryption(QString::fromLocal8Bit(argv[2]), QStringLiteral("encrypt")));
    prefs.save();
    return 0;
}
