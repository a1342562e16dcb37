// The form encoding, end to end: what our encoder writes, the local service's form decoder (which reads
// bodies the way the service's scripts do) gives back field for field, numbers included.
#include <charconv>
#include <cmath>

#include <fuzzer/FuzzedDataProvider.h>

#include "form.h"
#include "formdecoder.h"
#include "fuzzsupport.h"

namespace {

constexpr int maxFields = 16;

/// The number field reads back as the very same double.
void checkNumber(const std::string& text, double expected) {
    if (!std::isfinite(expected))
        return;
    double read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    FUZZ_CHECK(error == std::errc() && end == text.data() + text.size());
    FUZZ_CHECK(read == expected);
    FUZZ_CHECK(text.find_first_of("eE") == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const double number = input.ConsumeFloatingPoint<double>();
    const qint64 whole = input.ConsumeIntegral<qint64>();

    Form form;
    form.add(QStringLiteral("number"), number);
    form.add(QStringLiteral("whole"), whole);
    for (int i = 0; i < maxFields && input.remaining_bytes() > 0; ++i) {
        const QString key = QString::fromStdString(input.ConsumeRandomLengthString());
        const QString value = QString::fromStdString(input.ConsumeRandomLengthString());
        form.add(key, value);
    }

    const QByteArray body = form.encoded();
    const auto decoded = decodeFormBody(std::string_view(body.constData(), size_t(body.size())));
    const auto& fields = form.fields();
    FUZZ_CHECK(decoded.size() == fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        FUZZ_CHECK(decoded[i].first == fields[i].first.toStdString());
        FUZZ_CHECK(decoded[i].second == fields[i].second.toStdString());
    }
    checkNumber(decoded[0].second, number);
    FUZZ_CHECK(decoded[1].second == std::to_string(whole));
    return 0;
}
