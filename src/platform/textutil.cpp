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

std::optional<QList<QStringList>> parseRecords(const QString& reply, const QString& endMarker,
                                               int fieldCount) {
    static const QString divider = QStringLiteral("<<divider>>");
    if (endMarker.isEmpty() || !reply.contains(endMarker, Qt::CaseInsensitive))
        return std::nullopt;
    QList<QStringList> records;
    const QStringList pieces = reply.split(endMarker, Qt::SkipEmptyParts, Qt::CaseInsensitive);
    for (const QString& piece : pieces) {
        QStringList fields = piece.split(divider, Qt::KeepEmptyParts, Qt::CaseInsensitive);
        if (fields.size() == fieldCount)
            records.append(std::move(fields));
    }
    return records;
}
