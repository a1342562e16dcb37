#include "form.h"

#include <array>
#include <charconv>
#include <string_view>

#include <QLocale>

namespace {
// The service scripts decode exactly these; everything else, UTF-8 included, goes through as is.
constexpr std::string_view kEscapedCharacters = "%&=,/\\][{}`~-_()*^$#!+;<>\r\n";

// Shortest text that reads back as the same double, never in exponent form, so a whole value comes
// out as plain digits.
QString shortestDecimal(double value) {
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    return QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
}
} // namespace

void Form::add(const QString& key, const QString& value) {
    m_fields.emplace_back(key, value);
}

void Form::add(const QString& key, qint64 value) {
    add(key, QString::number(value));
}

void Form::add(const QString& key, double value) {
    add(key, shortestDecimal(value));
}

QByteArray Form::encoded() const {
    QByteArray body;
    for (const auto& [key, value] : m_fields) {
        if (!body.isEmpty())
            body += '&';
        body += encodeFormText(key);
        body += '=';
        body += encodeFormText(value);
    }
    return body;
}

// One pass over the bytes gives the same result as replacing the characters one after the other:
// "%XX" only adds "%", digits and A-F, and "%" is the first of the set.
QByteArray encodeFormText(const QString& text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3 / 2);
    for (const char c : bytes) {
        if (kEscapedCharacters.find(c) != std::string_view::npos) {
            const auto code = static_cast<unsigned char>(c);
            out += '%';
            out += kHexDigits[code >> 4];
            out += kHexDigits[code & 0xF];
        } else if (c == ' ') {
            out += '+';
        } else {
            out += c;
        }
    }
    return out;
}
