// The record parser that every list reply goes through, with any end marker and field count, and the
// number reader that turns its fields into ids and sizes.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzzsupport.h"
#include "textutil.h"

namespace {

constexpr int maxFieldCount = 8;

void checkRecords(const QString& reply, const QString& endMarker, int fieldCount) {
    qsizetype skipped = -1;
    const std::optional<QList<QStringList>> records = parseRecords(reply, endMarker, fieldCount, &skipped);
    const bool hasMarker = !endMarker.isEmpty() && reply.contains(endMarker, Qt::CaseInsensitive);
    // A list is whole only when nothing but line ends follows its last marker.
    const bool endsWithMarker =
        hasMarker && reply.mid(reply.lastIndexOf(endMarker, -1, Qt::CaseInsensitive) + endMarker.size())
                         .remove(QLatin1Char('\r'))
                         .remove(QLatin1Char('\n'))
                         .isEmpty();
    FUZZ_CHECK(records.has_value() == endsWithMarker);
    if (!records)
        return;
    // Every piece between markers is a record, a skipped one, or blank.
    FUZZ_CHECK(skipped >= 0);
    FUZZ_CHECK(records->size() + skipped <= reply.count(endMarker, Qt::CaseInsensitive) + 1);
    for (const QStringList& fields : *records) {
        FUZZ_CHECK(fields.size() == fieldCount);
        for (const QString& field : fields)
            leadingNumber(field);
    }
}

/// Plain digits that fit in a qint64 read as themselves.
void checkNumber(const QString& text) {
    bool ok = false;
    const qint64 plain = text.toLongLong(&ok);
    const bool onlyDigits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= '0' && c.unicode() <= '9';
    });
    if (ok && onlyDigits)
        FUZZ_CHECK(leadingNumber(text) == plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int fieldCount = input.ConsumeIntegralInRange(0, maxFieldCount);
    const QString endMarker = QString::fromStdString(input.ConsumeRandomLengthString(32));
    const QString reply = QString::fromStdString(input.ConsumeRemainingBytesAsString());
    checkRecords(reply, endMarker, fieldCount);
    checkNumber(reply);
    return 0;
}
