// The reader of the service's date-time text ("yyyy-MM-dd HH:mm:ss"), as comment and approval
// replies carry it.
#include <array>

#include "app.h"
#include "fuzzsupport.h"
#include "textutil.h"

namespace {

constexpr qint64 latestYear = 9999;

/// The six numbers of the text, read the way the service writes them; empty when the text does not
/// have the form.
std::optional<std::array<qint64, 6>> numbersOf(const QString& text) {
    const QStringList halves = text.trimmed().split(QLatin1Char(' '));
    if (halves.size() != 2)
        return std::nullopt;
    const QStringList date = halves[0].split(QLatin1Char('-'));
    const QStringList time = halves[1].split(QLatin1Char(':'));
    if (date.size() != 3 || time.size() != 3)
        return std::nullopt;
    return std::array<qint64, 6>{leadingNumber(date[0]), leadingNumber(date[1]), leadingNumber(date[2]),
                                 leadingNumber(time[0]), leadingNumber(time[1]), leadingNumber(time[2])};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(fuzzsupport::bytesOf(data, size));
    const std::optional<QDateTime> when = App::convertStrToDate(text);
    if (!when)
        return 0;
    // A date comes back only for text in the form, and it says what the text says: no field is
    // wrapped, clamped or moved into another.
    const std::optional<std::array<qint64, 6>> numbers = numbersOf(text);
    FUZZ_CHECK(numbers.has_value());
    FUZZ_CHECK(when->isValid());
    const QDate day = when->date();
    const QTime time = when->time();
    FUZZ_CHECK(day.year() == (*numbers)[0] && day.month() == (*numbers)[1] && day.day() == (*numbers)[2]);
    FUZZ_CHECK(time.hour() == (*numbers)[3] && time.minute() == (*numbers)[4] &&
               time.second() == (*numbers)[5]);
    FUZZ_CHECK(day.year() <= latestYear);
    // The service's own writing of that date reads back as the same date.
    if (day.year() >= 1)
        FUZZ_CHECK(App::convertStrToDate(sqlDateTime(*when)) == when);
    return 0;
}
