// Decoding of url-encoded form bodies.
#include "formdecoder.h"

namespace {
// The value of one hex digit in either case, or -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string decodeFormText(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The plus is turned into a blank before escapes are read, so a literal plus has to arrive
        // as %2B.
        if (c == '+') {
            decoded += ' ';
            continue;
        }
        // An escape needs two more characters; "%4" at the very end, or "%zz", is copied as
        // written, one character at a time.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // %4A gives 4 * 16 + 10 = 74, the letter J; moving two more places past it means
                // the loop's own step leaves the escape behind.
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += c;
    }
    return decoded;
}

std::vector<std::pair<std::string, std::string>> decodeFormBody(std::string_view body) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view piece = body.substr(start, end - start);
        // Steps past the ampersand; after the last piece this goes beyond the size and ends the
        // loop, and a trailing "&" adds no field.
        start = end + 1;
        // Empty pieces, as in "a=1&&b=2", give no field.
        if (piece.empty())
            continue;
        const size_t equals = piece.find('=');
        // A piece with no "=" is a key with an empty value; only the first "=" splits, so "a=b=c"
        // gives key a and value b=c.
        if (equals == std::string_view::npos)
            fields.emplace_back(decodeFormText(piece), std::string());
        else
            fields.emplace_back(decodeFormText(piece.substr(0, equals)),
                                decodeFormText(piece.substr(equals + 1)));
    }
    return fields;
}
