/*
 * Fills a client e-mail template with a default body and merges client details into its tags. The
 * constructor builds the body once. getMergedBody then scans that body from left to right and
 * swaps each recognised tag for its value in a single pass.
 */
#include "emailtemplate.h"

#include "app.h"
#include "windowmainbase.h"

namespace {
// Uses the main window's first name only when the application and its window exist and the name is
// set. Otherwise the tag stays in the body, so a later merge can fill it.
QString photographerClosingLine() {
    if (App::exists() && App::get().wm && !App::get().wm->firstname.isEmpty())
        return App::get().wm->firstname;
    return QStringLiteral("<<PHOTOGRAPHER_NAME>>");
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
    // Every line ends with a newline, the last one too, and each blank entry adds an empty line.
    for (const QString& line : lines)
        body += line + QLatin1Char('\n');
}

QString EmailTemplate::getMergedBody(const QString& firstName, const QString& loginLink,
                                     const QString& photographerName, const QString& clientEmail,
                                     const QString& clientPassword) const {
    // The steps are tried in this order at each position, and the first tag that matches wins.
    const std::pair<QLatin1String, const QString&> steps[] = {
        {QLatin1String("<<FIRST_NAME>>"), firstName},
        {QLatin1String("<<LOGIN_LINK>>"), loginLink},
        {QLatin1String("<<PHOTOGRAPHER_NAME>>"), photographerName},
        {QLatin1String("<<CLIENT_EMAIL>>"), clientEmail},
        {QLatin1String("<<CLIENT_PASSWORD>>"), clientPassword},
    };
    // One pass over the body: a value is written out as it stands and never searched for tags, so
    // a client's details cannot pull another value (a password, say) into the mail.
    QString text;
    text.reserve(body.size());
    qsizetype at = 0;
    while (at < body.size()) {
        bool replaced = false;
        for (const auto& [tag, value] : steps) {
            // An empty value leaves its tag in the text. Matching ignores case, so
            // "<<first_name>>" is replaced like "<<FIRST_NAME>>".
            if (!value.isEmpty() && QStringView(body).mid(at).startsWith(tag, Qt::CaseInsensitive)) {
                text += value;
                at += tag.size();
                replaced = true;
                break;
            }
        }
        // When no tag starts here, one character is copied and the scan moves on by one.
        if (!replaced)
            text += body[at++];
    }
    return text;
}
