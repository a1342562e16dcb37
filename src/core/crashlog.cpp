// The crash report for failures that no handler caught.
#include <cstdio>
#include <cstdlib>

#include <QFile>
#include <QSysInfo>

#include "app.h"
#include "config.h"
#include "constants.h"
#include "failure.h"
#include "formclient.h"
#include "system.h"
#include "textutil.h"

namespace {
// The mail script on the service to which the report is posted, with the seconds the post may
// take.
constexpr const char* crashScript = "/crm_scripts/common/emailwithfrom.php";
constexpr int crashPostTimeoutSeconds = 15;

// Where systemd and every current distribution keep it; the second is the fallback os-release(5) names.
constexpr const char* osReleaseFiles[] = {"/etc/os-release", "/usr/lib/os-release"};

// The first of the two files that opens is read whole; when neither opens, the text is empty.
QByteArray readOsRelease() {
    for (const char* path : osReleaseFiles) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}

/// An os-release value: shell-quoted in single or double quotes (with backslash escapes inside
/// double quotes), or bare.
QString unquotedValue(QByteArrayView value) {
    // After trimming, a value that does not start with a quote is taken as it stands.
    value = value.trimmed();
    if (value.isEmpty() || (value.front() != '"' && value.front() != '\''))
        return QString::fromUtf8(value);
    const char quote = value.front();
    QByteArray text;
    // Reading stops at the closing quote and ignores anything after it; a value with no closing
    // quote takes the rest of the line.
    for (qsizetype i = 1; i < value.size() && value[i] != quote; ++i) {
        // Inside double quotes a backslash takes the next character literally, so "a\"b" gives
        // a"b. Single quotes have no escapes.
        if (quote == '"' && value[i] == '\\' && i + 1 < value.size())
            ++i;
        text += value[i];
    }
    return QString::fromUtf8(text);
}

/// The value of key in os-release text; empty when it is not there.
QString osReleaseValue(const QByteArray& osRelease, QByteArrayView key) {
    for (const QByteArray& line : osRelease.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Only the text before the first '=' is compared, and it must equal the key exactly. Lines
        // with no '=' or a leading '=' never match.
        const qsizetype equals = trimmed.indexOf('=');
        if (equals > 0 && QByteArrayView(trimmed).first(equals) == key)
            return unquotedValue(QByteArrayView(trimmed).sliced(equals + 1));
    }
    return {};
}

QStringList toLines(const std::vector<std::string>& stack) {
    QStringList lines;
    for (const std::string& line : stack)
        lines << QString::fromStdString(line);
    return lines;
}
} // namespace

// The error is rethrown so its type can be tested. A Failure is tested first and supplies the
// stack it carries. Other errors get the stack at this point, and an unknown error gets no
// message.
FailureReport FailureReport::from(const std::exception_ptr& error) {
    FailureReport report;
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        report.typeName = QString::fromStdString(failureTypeName(failure));
        report.message = QString::fromUtf8(failure.what());
        report.stack = toLines(failure.stack());
    } catch (const std::exception& failure) {
        report.typeName = QString::fromStdString(failureTypeName(failure));
        report.message = QString::fromUtf8(failure.what());
        report.stack = toLines(currentStack());
    } catch (...) {
        report.typeName = QStringLiteral("UnknownException");
        report.stack = toLines(currentStack());
    }
    return report;
}

QString App::operatingSystemText(int major, int minor, int bugfix) {
    static const char* const tenNames[] = {"Mac OSX Chetaah",      "Mac OSX Puma",  "Mac OSX Jaguar",
                                           "Mac OSX Panther",      "Mac OSX Tiger", "Mac OSX Leopard",
                                           "Mac OSX Snow Leopard", "Mac OSX Lion"};
    QString name = QStringLiteral("Mac OS");
    // Major 10 with a minor of 0 to 7 takes a name from the table. Example: 10, 4, 11 gives "Mac
    // OSX Tiger 10.4.11". Other majors give "Mac OS" with the numbers.
    if (major == 10)
        name = (minor >= 0 && minor <= 7) ? QString::fromLatin1(tenNames[minor]) : QStringLiteral("Mac OSX");
    return QStringLiteral("%1 %2.%3.%4").arg(name).arg(major).arg(minor).arg(bugfix);
}

QString App::linuxSystemText(const QString& kernelRelease, const QByteArray& osRelease) {
    // PRETTY_NAME is preferred and NAME is the fallback. Example: kernel "6.1.0" with PRETTY_NAME
    // "Example OS 1" gives "Linux 6.1.0, Example OS 1", and with neither key it gives just "Linux
    // 6.1.0".
    QString distribution = osReleaseValue(osRelease, "PRETTY_NAME");
    if (distribution.isEmpty())
        distribution = osReleaseValue(osRelease, "NAME");
    QString text = QStringLiteral("Linux ") + kernelRelease;
    if (!distribution.isEmpty())
        text += QStringLiteral(", ") + distribution;
    return text;
}

QString App::operatingSystemText() {
#ifdef Q_OS_LINUX
    return linuxSystemText(QSysInfo::kernelVersion(), readOsRelease());
#else
    const OsVersion os = osVersion();
    return operatingSystemText(os.major, os.minor, os.bugfix);
#endif
}

QString App::crashReportText(const FailureReport& failure, const QDateTime& now) {
    QStringList lines = {
        QStringLiteral("Date: ") + sqlDateTime(now),
        QStringLiteral("Error ") + failure.typeName + QStringLiteral(" occured."),
        failure.message,
        QString(),
        QStringLiteral("System Information:"),
        QStringLiteral("Operating System ") + operatingSystemText(),
        QStringLiteral("Myapp Version ") + longVersion(),
        QStringLiteral("Build Date ") + buildDate(),
        QString(),
        QStringLiteral("Call Stack:"),
    };
    // The stack lines follow the header, and every line, the last included, ends with a newline.
    lines += failure.stack;
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

void App::CrashLog(const FailureReport& failure) {
    Form form;
    form.add(QStringLiteral("to_email"), VelboConstants::crashReportMailbox);
    form.add(QStringLiteral("testing"), VelboConstants::mailGuard);
    form.add(QStringLiteral("subject"), QStringLiteral("AUTO - VBO Crashlog Version: ") + shortVersion());
    // The body is built before the post starts, so any failure in building it reaches
    // UnhandledException's catch.
    form.add(QStringLiteral("body"), crashReportText(failure, QDateTime::currentDateTime()));
    form.add(QStringLiteral("from_email"), VelboConstants::crashReportSender);

    FormClient client;
    client.setFormData(form);
    // The interface stays frozen while the report goes out: nothing else may run on broken state,
    // not even a repaint or a call queued by a worker thread.
    client.setYield(false);
    client.setRepaintWindows(false);
    client.post(Config::serviceUrl() + QLatin1String(crashScript), crashPostTimeoutSeconds);
    // The program quits once post returns; its result is not looked at.
    quitHandler(0);
}

bool App::UnhandledException(const std::exception_ptr& error) {
    // The flag is set before the report is built and is never cleared. Any failure after it
    // therefore quits at once.
    if (m_reportingFailure) {
        // A failure while the report itself is built or posted: no second report, no recursion.
        quitHandler(0);
        return true;
    }
    m_reportingFailure = true;
    // The flag is set so that no update check starts while the report is going out.
    skipUpdateCheck = true;
    try {
        CrashLog(FailureReport::from(error));
    } catch (...) {
        // A failure while building or posting the report still ends the program. The function
        // returns true on every path.
        quitHandler(0);
    }
    return true;
}
