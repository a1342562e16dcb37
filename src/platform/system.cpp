// Services of the desktop: beep, alert, opening URLs, the system's version.
#include "system.h"

#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

namespace {

std::function<void()>& beepHandler() {
    static std::function<void()> handler = [] { QApplication::beep(); };
    return handler;
}

std::function<void(const QString&)>& plainAlertHandler() {
    static std::function<void(const QString&)> handler = showPlatformAlert;
    return handler;
}

std::function<void(const QString&)>& openUrlHandler() {
    static std::function<void(const QString&)> handler = [](const QString& url) {
        // A bare path would be taken as a relative URL; the desktop needs file:// for it.
        const bool localPath = url.startsWith(QLatin1Char('/')) || QFileInfo::exists(url);
        QDesktopServices::openUrl(localPath ? QUrl::fromLocalFile(url) : QUrl(url));
    };
    return handler;
}

/// "6.1.0-18-amd64" -> 6.1.0; "5.15" -> 5.15.0.
OsVersion parseRelease(const QString& release) {
    static const QRegularExpression numbers(QStringLiteral("^\\s*(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = numbers.match(release);
    OsVersion version;
    if (!match.hasMatch())
        return version;
    version.major = match.captured(1).toInt();
    version.minor = match.captured(2).toInt();
    version.bugfix = match.captured(3).toInt();
    return version;
}

} // namespace

void beep() {
    if (const auto& handler = beepHandler())
        handler();
}

void showPlatformAlert(const QString& message) {
    // File names and service replies end up here: a "<b>" or an HTML error page is shown as it is.
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void plainAlert(const QString& message) {
    if (const auto& handler = plainAlertHandler())
        handler(message);
}

void openUrl(const QString& url) {
    if (const auto& handler = openUrlHandler())
        handler(url);
}

OsVersion osVersion() {
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    if (current.type() != QOperatingSystemVersion::Unknown && current.majorVersion() >= 0)
        return {current.majorVersion(), std::max(current.minorVersion(), 0),
                std::max(current.microVersion(), 0)};
    // Linux reports no version of its own there; the kernel release is what we have.
    return parseRelease(QSysInfo::kernelVersion());
}

void setBeepHandler(std::function<void()> handler) {
    beepHandler() = std::move(handler);
}

void setPlainAlertHandler(std::function<void(const QString&)> handler) {
    plainAlertHandler() = std::move(handler);
}

void setOpenUrlHandler(std::function<void(const QString&)> handler) {
    openUrlHandler() = std::move(handler);
}
