#include "emailtemplate.h"

#include "app.h"
#include "windowmainbase.h"

namespace {
QString photographerClosingLine() {
    if (App::exists() && App::get().wm && !App::get().wm->firstname.isEmpty())
        return App::get().wm->firstname;
    return QStringLiteral("<<PHOTOGRAPHER_NAME>>");
}

/// Replaces every tag in text, searching only the text that follows each insertion.
QString replaceTag(const QString& text, const QString& tag, const QString& value) {
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(tag, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += value;
        from = at + tag.size();
    }
    result += QStringView(text).mid(from);
    return result;
}
} // namespace

EmailTemplate::EmailTemplate() {
    const QString lines[] = {
        QStringLiteral("Hi <<FIRST_NAME>>,"),
        QString(),
        QStringLiteral(
            "Your album has been updated and is ready for you to view.  Please click <<LOGIN_LINK>> "
            "and log in with your details below.  "),
        QString(),
        QStringLiteral("Email : <<CLIENT_EMAIL>>"),
        QStringLiteral("Password : <<CLIENT_PASSWORD>>"),
        QString(),
        QStringLiteral("View your album design and leave comments in the Feedback Section."),
        QString(),
        QStringLiteral("Cheers,"),
        photographerClosingLine(),
    };
    for (const QString& line : lines)
        body += line + QLatin1Char('\n');
}

QString EmailTemplate::getMergedBody(const QString& firstName, const QString& loginLink,
                                     const QString& photographerName, const QString& clientEmail,
                                     const QString& clientPassword) const {
    const std::pair<const char*, const QString&> steps[] = {
        {"<<FIRST_NAME>>", firstName},
        {"<<LOGIN_LINK>>", loginLink},
        {"<<PHOTOGRAPHER_NAME>>", photographerName},
        {"<<CLIENT_EMAIL>>", clientEmail},
        {"<<CLIENT_PASSWORD>>", clientPassword},
    };
    QString text = body;
    for (const auto& [tag, value] : steps) {
        if (!value.isEmpty())
            text = replaceTag(text, QString::fromLatin1(tag), value);
    }
    return text;
}
