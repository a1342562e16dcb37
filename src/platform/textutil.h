#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

/// Standard Base64 ("=" padding) broken into lines of lineLength characters joined by CR LF;
/// lineLength 0 gives one line.
QString base64Lines(const QByteArray& data, int lineLength);
/// Decodes Base64, skipping line breaks and other white space.
QByteArray base64Decode(const QString& text);

/// Upper-case hexadecimal digits of value, no prefix ("-" first when negative).
QString hexText(qint64 value);

/// The number at the start of text (after leading blanks, with an optional sign and fraction),
/// truncated toward zero; 0 when the text starts with no number.
qint64 leadingNumber(const QString& text);

/// The service's text as it came over the wire: UTF-8 when the bytes are valid UTF-8, otherwise
/// Windows-1252, which is what older records on the service were stored in. Every reply of either
/// HTTP client is decoded here, so that both read the same bytes as the same text.
QString decodeServiceText(const QByteArray& bytes);

/// Reply matching ignores letter case throughout.
bool equalsIgnoreCase(const QString& a, const QString& b);
bool startsWithIgnoreCase(const QString& text, const QString& prefix);

/// "yyyy-MM-dd HH:mm:ss", the service's and the crash report's date-time text.
QString sqlDateTime(const QDateTime& when);

/// The service's list replies: records ended by endMarker, fields split by "<<divider>>".
/// nullopt when the reply holds no end marker at all, or text other than line ends follows the
/// last one (a record cut short); records of another field count are skipped, and counted in
/// skipped when it is given. Blank text between two markers is no record.
std::optional<QList<QStringList>> parseRecords(const QString& reply, const QString& endMarker, int fieldCount,
                                               qsizetype* skipped = nullptr);
