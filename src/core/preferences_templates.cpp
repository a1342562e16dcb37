// The client e-mail templates kept in the preferences store, and the built-in ones.
#include "emailtemplate.h"
#include "preferences.h"
#include "textutil.h"

namespace {
// Every template field lives under its own key, prefix + name + field: a template named Wedding
// keeps its subject under EmailTemplateWeddingsubject.
const QString templatePrefix = QStringLiteral("EmailTemplate");
const QString nameSuffix = QStringLiteral("name");

// The field word is appended with no separator, so the name alone sits between prefix and field
// word, and getSavedEmailTemplateNames relies on this to cut names back out.
QString keyOf(const QString& name, const char* field) {
    return templatePrefix + name + QLatin1String(field);
}

// Each line, the last one included, gets a trailing newline, so a body always ends in one and an
// empty string yields a blank line.
QString bodyOf(std::initializer_list<const char*> lines) {
    QString body;
    for (const char* line : lines)
        body += QString::fromUtf8(line) + QLatin1Char('\n');
    return body;
}

struct BuiltInTemplate {
    QString name;
    QString subject;
    QString body;
};

QList<BuiltInTemplate> builtInTemplates() {
    // The two album templates share this text and differ only in the third line; the <<...>> tags
    // stay in the stored body for merging later.
    auto albumBody = [](const char* thirdLine) {
        return bodyOf({"Hi <<FIRST_NAME>>,", "", thirdLine, "", "Email : <<CLIENT_EMAIL>>",
                       "Password : <<CLIENT_PASSWORD>>", "",
                       "View your album design and leave comments in the feedback section.", "", "Cheers,",
                       "<<PHOTOGRAPHER_NAME>>"});
    };
    return {
        {QStringLiteral("New Album Email Template"), QStringLiteral("Your album is ready to view!"),
         albumBody(
             "Your album has been designed and is ready for you to view. Please click <<LOGIN_LINK>> and log "
             "in with your details below.  ")},
        {QStringLiteral("Album Updated Email Template"), QStringLiteral("Your album has been updated!"),
         albumBody(
             "Your album has been updated and is ready for you to view. Please click <<LOGIN_LINK>> and log "
             "in with your details below.  ")},
        {QStringLiteral("What you *want* to say (sometimes) but can't"), QStringLiteral("Album revision 132"),
         bodyOf({"Dearest Client,", "",
                 "Your album has been updated (for the 132nd time), and I hope it goes without saying, at no "
                 "additional charge.",
                 "", "Based on Revision #131 feedback, the new edits are as follows:",
                 "1. I've removed all images with your Mother-in-law.",
                 "2. Photoshopped all photos of bride and bridesmaids to give them supermodel measurements.",
                 "3. I've removed that pesky piece of spinach from betwixt your husband's teeth.",
                 "4. I've \"zipped\" the best man's fly in all the formal photos.",
                 "5. I've removed any evidence of temper-tantrum-throwing ring bearers.",
                 "6. And I've covered Grandmother's wardrobe malfunction with a potted plant, as requested.",
                 "",
                 "Please don't hesitate to give further critiques (I love having my work ripped to shreds). "
                 "We'll "
                 "happily continue to erode our profit, taste, and expertise over the next 132 edits if need "
                 "be, to "
                 "get things just right.",
                 "", "\"Sincerely\",", "Your Loving Photographer"})},
    };
}
} // namespace

EmailTemplate Preferences::getEmailTemplate(const QString& name) const {
    EmailTemplate record;
    // A template whose name entry is empty or absent counts as missing, and the
    // default-constructed record comes back.
    if (getValue(keyOf(name, "name")).isEmpty())
        return record;
    record.name = getValue(keyOf(name, "name"));
    record.subject = getValue(keyOf(name, "subject"));
    record.cc = getValue(keyOf(name, "cc"));
    // The body is stored as base64 of its UTF-8 bytes, the form setValueEmailTemplate writes, and
    // is decoded back here.
    record.body = QString::fromUtf8(base64Decode(getValue(keyOf(name, "body"))));
    return record;
}

QStringList Preferences::getSavedEmailTemplateNames() const {
    QStringList names;
    // Keys must hold both affixes: EmailTemplateWeddingname is 24 long and the affixes are 13 + 4,
    // so mid(13, 7) gives Wedding; EmailTemplatename, exactly 17 long, gives the empty name.
    const qsizetype affixes = templatePrefix.size() + nameSuffix.size();
    for (const QString& key : m_preferenceItemNamesList) {
        if (key.size() >= affixes && key.startsWith(templatePrefix) && key.endsWith(nameSuffix))
            names.append(key.mid(templatePrefix.size(), key.size() - affixes));
    }
    return names;
}

void Preferences::setValueEmailTemplate(const EmailTemplate* emailTemplate) {
    // A null template is ignored. Nothing here saves; the four entries stay in memory until
    // save().
    if (!emailTemplate)
        return;
    // The key and the stored name must agree, so the name is made what the store keeps before
    // either is formed.
    const QString name = storedEmailTemplateName(emailTemplate->name);
    setValue(keyOf(name, "name"), name);
    setValue(keyOf(name, "body"), base64Lines(emailTemplate->body.toUtf8(), 0));
    setValue(keyOf(name, "cc"), emailTemplate->cc);
    setValue(keyOf(name, "subject"), emailTemplate->subject);
}

QString Preferences::storedEmailTemplateName(const QString& name) {
    return withoutMarkers(name).trimmed();
}

void Preferences::DeleteEmailTemplate(const QString& name) {
    // An empty name is a template too: a damaged file can hold one, and it must be removable.
    for (const char* field : {"name", "subject", "cc", "body"})
        DeleteValue(keyOf(name, field));
}

void Preferences::DeleteAllEmailTemplates() {
    // The names are collected into a list first, so deleting entries does not disturb the loop.
    for (const QString& name : getSavedEmailTemplateNames())
        DeleteEmailTemplate(name);
}

void Preferences::replaceAllPhotographerNameTags(const QString& photographerName) {
    // This runs at every sign-in. Once the name is in, there is nothing to write, and a rewrite
    // would drop whatever in the file could not be read.
    bool changed = false;
    for (const QString& name : getSavedEmailTemplateNames()) {
        EmailTemplate record = getEmailTemplate(name);
        // Each tag but the photographer's is passed its own text, so only the photographer's name
        // is meant to differ in the merged body.
        const QString merged = record.getMergedBody(
            QStringLiteral("<<FIRST_NAME>>"), QStringLiteral("<<LOGIN_LINK>>"), photographerName,
            QStringLiteral("<<CLIENT_EMAIL>>"), QStringLiteral("<<CLIENT_PASSWORD>>"));
        if (merged == record.body)
            continue;
        record.body = merged;
        setValueEmailTemplate(&record);
        changed = true;
    }
    // One save covers every changed template; with none changed, the file is left untouched.
    if (changed)
        save();
}

void Preferences::populateDeliveredSettings() {
    // A built-in overwrites a saved template whose stored name matches; cc is left as
    // EmailTemplate's default.
    for (const BuiltInTemplate& builtIn : builtInTemplates()) {
        EmailTemplate record;
        record.body = builtIn.body;
        record.subject = builtIn.subject;
        record.name = builtIn.name;
        setValueEmailTemplate(&record);
    }
    // Saves even when the built-ins were already stored, rewriting the whole file.
    save();
}
