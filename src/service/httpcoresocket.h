#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "form.h"

/// The asynchronous form POST: polls its transfer on a 100 ms timer and ends every started request
/// with exactly one Done(reply).
class HTTPCoreSocket : public QObject {
    Q_OBJECT
public:
    explicit HTTPCoreSocket(QObject* parent = nullptr);
    ~HTTPCoreSocket() override;

    /// Certificate validation; on by default.
    bool validateCertificates = true;

    void SetRequestContent(const Form& form);
    /// Starts the request; Done follows once, with the reply, a failure text or "timed out".
    void Send(const QString& method, const QString& url, int timeoutSeconds);

signals:
    void Done(const QString& reply);
};
