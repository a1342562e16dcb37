/*
 * Keeps the single App object reachable through a static pointer, builds the version and
 * build-date texts, and in Open sets the palette and loads the preferences.
 */
#include "app.h"

#include <QApplication>
#include <QLocale>
#include <QLoggingCategory>

#include "preferences.h"
#include "windowmainbase.h"

Q_LOGGING_CATEGORY(lcCore, "velbo.core")

namespace {
App* s_instance = nullptr;
}

// A second App trips the assertion in debug builds; the default quitHandler ends the event loop
// with the given code.
App::App() {
    Q_ASSERT(!s_instance);
    s_instance = this;
    quitHandler = [](int code) { QCoreApplication::exit(code); };
}

App::~App() {
    // Clears the pointer only when it names this object.
    if (s_instance == this)
        s_instance = nullptr;
}

App& App::get() {
    Q_ASSERT(s_instance);
    return *s_instance;
}

bool App::exists() {
    return s_instance != nullptr;
}

QString App::FontStyle() {
    m_fontStyle = QStringLiteral("helvetica neue");
    return m_fontStyle;
}

QString App::shortVersion() {
    return QString::number(majorVersion) + QLatin1Char('.') + QString::number(minorVersion) +
           QString::number(bugVersion);
}

QString App::longVersion() {
    return QStringLiteral("Velbo Desktop %1.%2.%3").arg(majorVersion).arg(minorVersion).arg(bugVersion);
}

// __DATE__ pads a one-digit day with a space; simplified() collapses it so that the "d" format
// matches.
QString App::buildDate() {
    // Fixed when this file is compiled, not read from the executable.
    const QDateTime built = QLocale::c().toDateTime(QStringLiteral(__DATE__ " " __TIME__).simplified(),
                                                    QStringLiteral("MMM d yyyy HH:mm:ss"));
    return built.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void App::Open() {
    dayModeColor = QColor(0xDE, 0xDE, 0xDE);
    dayModeTextColor = QColor(0x23, 0x23, 0x23);
    dayModeControlBackground = QColor(0xF2, 0xF2, 0xF2);
    prefs = std::make_unique<Preferences>();
    // The delivered settings are written only into preferences that were blank.
    if (prefs->prefrencesisblank)
        prefs->populateDeliveredSettings();
    QApplication::setQuitOnLastWindowClosed(true);
}
