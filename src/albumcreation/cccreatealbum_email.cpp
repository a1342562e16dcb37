// The album-creation page's client e-mail section: the template it shows and the merged body.
#include "app.h"
#include "cccreatealbum.h"
#include "emailtemplatepicker.h"
#include "preferences.h"
#include "qzradiobox.h"
#include "qztextarea.h"
#include "qztextfield.h"
#include "weblink.h"
#include "windowmainbase.h"

// Reloads the saved template names, then takes the named template, or the first saved one when no
// name is given; with neither, currentEmailTemplate keeps whatever it held before.
void CCCreateAlbum::loadthestuff(const QString& name) {
    const Preferences& prefs = *App::get().prefs;
    etNames = prefs.getSavedEmailTemplateNames();
    if (!name.isEmpty())
        currentEmailTemplate = prefs.getEmailTemplate(name);
    else if (!etNames.isEmpty())
        currentEmailTemplate = prefs.getEmailTemplate(etNames.first());
    loadEmailTemplate();
    CanvasETs->update();
}

void CCCreateAlbum::loadEmailTemplate() {
    if (!currentEmailTemplate)
        return;
    TextFieldSubject->setText(currentEmailTemplate->subject);
    TextAreaBody->setPlainText(QString());
    // Fills the body from the template merged with what the page holds now, so it has to be run
    // again whenever the client fields or the signed-in account change, as runCreate does after an
    // account switch.
    buildEmailBody();
}

void CCCreateAlbum::buildEmailBody() {
    if (!currentEmailTemplate)
        return;
    // Without a main window the login link is made for user id 0 and the photographer's name is
    // empty.
    const qint64 userId = wm ? wm->userId : 0;
    const QString photographer = wm ? wm->firstname : QString();
    const QString merged =
        currentEmailTemplate->getMergedBody(TextFieldclientName->text(), loginLink(userId), photographer,
                                            TextFieldclientEmail->text(), TextFieldClientPW->text());
    TextAreaBody->setPlainText(merged);
}

// Subject and body can be edited only while the box is on; runCreate checks and sends the e-mail
// only in that state too.
void CCCreateAlbum::QzRadioBox1_valuedChanged() {
    const bool on = QzRadioBox1->state();
    TextFieldSubject->setEnabled(on);
    TextAreaBody->setEnabled(on);
}

ClientEmailResult CCCreateAlbum::emailClient(const QString& toEmail, const QString& subject,
                                             const QString& body, const QString& cc) {
    // Returns NotSent when there is no main window; otherwise the e-mail goes from the signed-in
    // user's address with the main window's time-out.
    if (!wm)
        return ClientEmailResult::NotSent;
    return sendClientEmail(socketForEmail, {toEmail, subject, body, cc}, wm->userEmail,
                           wm->requestTimeout(ClientEmailRequest::timeout));
}
