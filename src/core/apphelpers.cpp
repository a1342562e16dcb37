// Small helpers that the windows and the service client call through the application object.
#include <cerrno>
#include <cstring>

#include <QFile>

#include "app.h"
#include "system.h"
#include "textutil.h"
#include "windowmainbase.h"

void App::AlertDravkoProject() {
    MsgBoxVelbo(QStringLiteral("This album was loaded using Dravko.  Some features will be disabled. ") +
                    QLatin1Char('\n') +
                    QStringLiteral("Please use Dravko to update spreads and sync with Velbo"),
                false, true);
}

namespace {
/// The number at the start of a date or time field, when it lies within [low, high]; a field out of
/// range makes the whole text no date.
std::optional<int> fieldInRange(const QString& field, int low, int high) {
    const qint64 number = leadingNumber(field);
    if (number < low || number > high)
        return std::nullopt;
    return int(number);
}
} // namespace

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
    constexpr int latestYear = 9999;
    const auto year = fieldInRange(date[0], 1, latestYear);
    const auto month = fieldInRange(date[1], 1, 12);
    const auto day = fieldInRange(date[2], 1, 31);
    const auto hours = fieldInRange(time[0], 0, 23);
    const auto minutes = fieldInRange(time[1], 0, 59);
    const auto seconds = fieldInRange(time[2], 0, 59);
    if (!year || !month || !day || !hours || !minutes || !seconds)
        return std::nullopt;
    // QDate checks that the day exists in that month; QDateTime would turn a bad time into midnight
    // rather than refuse it, so the time was checked above.
    const QDate calendarDate(*year, *month, *day);
    if (!calendarDate.isValid())
        return std::nullopt;
    QDateTime result(calendarDate, QTime(*hours, *minutes, *seconds), Qt::LocalTime);
    if (!result.isValid())
        return std::nullopt;
    return result;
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
    if (wm && wm->closingDown)
        return;
    if (messageBox)
        messageBox(message, yesNo, alertPicture);
    else
        plainAlert(message);
}
