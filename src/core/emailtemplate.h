#pragma once

#include <QString>

/// A client e-mail template; its body may hold the tags <<FIRST_NAME>>, <<LOGIN_LINK>>,
/// <<PHOTOGRAPHER_NAME>>, <<CLIENT_EMAIL>> and <<CLIENT_PASSWORD>>.
class EmailTemplate final {
public:
    /// A new template carries the default body; its closing line is the photographer's first name
    /// when the main window knows it, else the tag.
    EmailTemplate();

    QString body;
    QString cc;
    QString name = QStringLiteral("Untitled Email Template");
    QString subject = QStringLiteral("View your album online");

    /// The body with each tag whose argument is not empty replaced (ignoring case) in one pass:
    /// the inserted values are never searched for tags themselves.
    QString getMergedBody(const QString& firstName, const QString& loginLink, const QString& photographerName,
                          const QString& clientEmail, const QString& clientPassword) const;
};
