// Number reading and record writing shared by the scripts.
#include "scriptsupport.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts an optional minus but no plus sign or leading spaces, stops at the first
    // non-digit and sets an error when the value does not fit a long long. The ptr check then
    // rejects any leftover text, so "12" and "-3" pass, while "+1", " 7", "7x" and
    // "99999999999999999999" give nullopt.
    if (text.empty() || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // With chars_format::fixed an exponent is not read: "1e3" stops at 'e' and the ptr check
    // rejects it. from_chars still parses "inf" and "nan" in any format, so the isfinite check is
    // what turns those away.
    const auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The empty text gives no items, but separators still produce empty items: "a,,b" gives "a", "",
// "b", and "a," gives "a" and "".
std::vector<std::string> splitList(std::string_view text, char separator) {
    std::vector<std::string> items;
    if (text.empty())
        return items;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        items.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return items;
        start = end + 1;
    }
}

std::string shortNumber(double value) {
    char buffer[32];
    // %.15g drops trailing zeros and keeps at most 15 significant digits, so 3.0 gives "3", 2.5
    // gives "2.5" and 0.1 + 0.2 gives "0.3". Very large or very small values switch to exponent
    // form, for example 1e20 gives "1e+20".
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string record(const std::vector<std::string>& fields, const char* end) {
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i)
        text += (i == 0 ? "" : divider) + fields[i];
    return text + end;
}

std::optional<ServiceStore::Album> ownedAlbum(const ScriptCall& call) {
    const auto adminId = wholeNumber(call.post("adminid"));
    const auto albumId = wholeNumber(call.post("albumid"));
    // Both numbers must parse before the store is asked. owns also turns away an admin id of zero
    // or below.
    if (!adminId || !albumId || !call.store.owns(*adminId, *albumId))
        return std::nullopt;
    return call.store.album(*albumId);
}

std::optional<ServiceStore::Spread> spreadOfAlbum(const ScriptCall& call) {
    const auto albumId = wholeNumber(call.post("albumid"));
    const auto spreadId = wholeNumber(call.post("spreadnumber"));
    // The spread is looked up only when "spreadnumber" parsed. It is then checked against its own
    // stored album id, not the album that was asked for.
    const auto spread = spreadId ? call.store.spread(*spreadId) : std::nullopt;
    if (!albumId || !spread || spread->albumId != *albumId)
        return std::nullopt;
    return spread;
}
