#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

/// The fields of one form POST, kept in the order they were added, since the service
/// scripts and our tests read the body in that order.
class Form final {
public:
    void add(const QString& key, const QString& value);
    void add(const QString& key, const char* value) { add(key, QString::fromUtf8(value)); }
    void add(const QString& key, qint64 value);
    void add(const QString& key, int value) { add(key, qint64(value)); }
    /// Shortest decimal form; a whole value is written without a decimal point.
    void add(const QString& key, double value);

    const std::vector<std::pair<QString, QString>>& fields() const { return m_fields; }
    bool isEmpty() const { return m_fields.empty(); }

    /// The request body: encoded key "=" encoded value, joined by "&".
    QByteArray encoded() const;

private:
    std::vector<std::pair<QString, QString>> m_fields;
};

/// The service's own form escaping: 27 characters become %XX (upper-case hex, "%" first so that
/// nothing is escaped twice), then blanks become "+"; every other byte, UTF-8 included, passes.
QByteArray encodeFormText(const QString& text);
