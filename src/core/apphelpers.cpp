// Small helpers that the windows and the service client call through the application object.
#include <cerrno>
#include <cstring>

#include <QFile>

#include "app.h"
#include "system.h"
#include "textutil.h"

void App::AlertDravkoProject() {
    MsgBoxVelbo(QStringLiteral("This album was loaded using Dravko.  Some features will be disabled. ") +
                    QLatin1Char('\n') +
                    QStringLiteral("Please use Dravko to update spreads and sync with Velbo"),
                false, true);
}

std::optional<QDateTime> App::convertStrToDate(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const QStringList halves = text.trimmed().split(QLatin1Char(' '));
    if (halves.size() != 2)
        return std::nullopt;
    const QStringList date = halves[0].split(QLatin1Char('-'));
    const QStringList time = halves[1].split(QLatin1Char(':'));
    if (date.size() != 3 || time.size() != 3)
        return std::nullopt;
    // Values out of range are passed on as they come; QDate/QTime make them invalid.
    return QDateTime(
        QDate(int(leadingNumber(date[0])), int(leadingNumber(date[1])), int(leadingNumber(date[2]))),
        QTime(int(leadingNumber(time[0])), int(leadingNumber(time[1])), int(leadingNumber(time[2]))),
        Qt::LocalTime);
}

QString App::get6digitHexColor(const QColor& colour) {
    const QRgb rgb = colour.rgb();
    auto twoDigits = [](int byte) { return (QStringLiteral("00") + hexText(byte)).right(2); };
    return twoDigits(qRed(rgb)) + twoDigits(qGreen(rgb)) + twoDigits(qBlue(rgb));
}

QString App::imageToBase64(const QString& filePath) {
    if (filePath.isEmpty())
        return QString();
    QFile file(filePath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            file.close();
    }
    if (file.error() != QFileDevice::NoError) {
        const int number = errno;
        plainAlert(QStringLiteral("An error occurred while reading from your drive. ") +
                   QString::number(number) + QLatin1Char(' ') + file.errorString());
    }
    return base64Lines(bytes, 76);
}

void App::MsgBoxVelbo(const QString& message, bool yesNo, bool alertPicture) {
    if (messageBox)
        messageBox(message, yesNo, alertPicture);
    else
        plainAlert(message);
}
