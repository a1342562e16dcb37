// Small text helpers: Base64, hexadecimal, numbers, case-blind matching, the record replies.
#include "textutil.h"

#include <algorithm>
#include <limits>

QString base64Lines(const QByteArray& data, int lineLength) {
    const QByteArray encoded = data.toBase64();
    if (lineLength <= 0 || encoded.size() <= lineLength)
        return QString::fromLatin1(encoded);
    QByteArray lines;
    lines.reserve(encoded.size() + (encoded.size() / lineLength + 1) * 2);
    for (qsizetype at = 0; at < encoded.size(); at += lineLength) {
        if (at > 0)
            lines += "\r\n";
        lines += QByteArrayView(encoded).sliced(at, std::min<qsizetype>(lineLength, encoded.size() - at));
    }
    return QString::fromLatin1(lines);
}

QByteArray base64Decode(const QString& text) {
    QByteArray compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            compact += c.toLatin1();
    }
    return QByteArray::fromBase64(compact);
}

QString hexText(qint64 value) {
    // Through the unsigned magnitude, so that the smallest qint64 has one too.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    const QString digits = QString::number(magnitude, 16).toUpper();
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

namespace {
// Windows-1252 differs from Latin-1 only in 0x80-0x9F. The five bytes it leaves undefined keep their
// C1 control code points, as web browsers decode them, so that no byte is ever lost.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString decodeServiceText(const QByteArray& bytes) {
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = code >= 0x80 && code <= 0x9F ? QChar(windows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

qint64 leadingNumber(const QString& text) {
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size && text[at].isSpace())
        ++at;
    bool negative = false;
    if (at < size && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+'))) {
        negative = text[at] == QLatin1Char('-');
        ++at;
    }
    // The fraction is dropped, which is truncation toward zero for either sign.
    constexpr quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max());
    const quint64 cap = negative ? limit + 1 : limit;
    quint64 magnitude = 0;
    for (; at < size && text[at].unicode() >= '0' && text[at].unicode() <= '9'; ++at) {
        const unsigned digit = text[at].unicode() - '0';
        if (magnitude > (cap - digit) / 10) {
            magnitude = cap;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<qint64>(magnitude);
    return magnitude == limit + 1 ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(magnitude);
}

bool equalsIgnoreCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool startsWithIgnoreCase(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

QString sqlDateTime(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QList<QStringList>> parseRecords(const QString& reply, const QString& endMarker, int fieldCount,
                                               qsizetype* skipped) {
    static const QString divider = QStringLiteral("<<divider>>");
    if (endMarker.isEmpty() || !reply.contains(endMarker, Qt::CaseInsensitive))
        return std::nullopt;
    // Text after the last marker is a record that lost its end: the list was cut short. Line
    // ends there are only the script's last line.
    const qsizetype lastMarker = reply.lastIndexOf(endMarker, -1, Qt::CaseInsensitive);
    for (qsizetype i = lastMarker + endMarker.size(); i < reply.size(); ++i) {
        if (reply[i] != QLatin1Char('\r') && reply[i] != QLatin1Char('\n'))
            return std::nullopt;
    }
    QList<QStringList> records;
    qsizetype unread = 0;
    const QStringList pieces = reply.split(endMarker, Qt::SkipEmptyParts, Qt::CaseInsensitive);
    for (const QString& piece : pieces) {
        QStringList fields = piece.split(divider, Qt::KeepEmptyParts, Qt::CaseInsensitive);
        if (fields.size() == fieldCount)
            records.append(std::move(fields));
        else if (!piece.trimmed().isEmpty())
            ++unread;
    }
    if (skipped)
        *skipped = unread;
    return records;
}
