#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "clientemailrequest.h"
#include "controllocks.h"
#include "emailtemplatehost.h"
#include "formclient.h"
#include "records.h"

class EmailTemplatePicker;
class QLabel;
class QLineEdit;
class QzButton;
class QzRectangle;
class QzTextArea;
class QzTextField;
class WindowMainBase;

/// The "Email Client" window: e-mails the client of an album from one of the photographer's saved
/// templates, merged with the client's details, the login link and the photographer's first name.
///
/// The opener creates it with no arguments (its open step reads the template names and chooses the
/// default template), sets `wm`, fills To and CC, shows it and calls loadEmailTemplate(). The album
/// it writes about is the main window's current album when it is first shown with `wm` set, and
/// stays that album however the main window's selection moves on, as the account signed in then
/// stays the one it writes for. It deletes itself when it closes: by its own buttons, or when that
/// account signs out or another signs in.
class WindowEmailClient final : public QWidget, public EmailTemplateHost {
    Q_OBJECT
public:
    WindowEmailClient();
    ~WindowEmailClient() override;

    /// The main window's e-mail command: without a current album a beep and nothing else; otherwise
    /// a new window on that album, To holding the client's address and CC the photographer's until
    /// a chosen template fills it, shown and filled from its template.
    static WindowEmailClient* openFrom(WindowMainBase* mainWindow);
    /// Closes every window of mainWindow, whose account has just gone; a send under way ends first.
    /// An open template editor stays, without its opener.
    static void closeForGoneAccount(WindowMainBase* mainWindow);

    static constexpr const char* goneAccountMessage =
        "This e-mail was written for an account that is no longer signed in. It was not sent.";

    /// The main window whose album and signed-in user the e-mail is about; the opener sets it.
    QPointer<WindowMainBase> wm;

    void loadEmailTemplate() override;
    void loadthestuff(const QString& name) override;
    QWidget* templateHostWidget() override { return this; }

    /// The album the e-mail is about: captured from `wm` once, then kept.
    AlbumPtr album() const { return m_album; }
    /// True while the client e-mail request is on its way.
    bool sending() const { return m_sending; }

    void QzButtonSendEmail_action();
    void QzButtonCancel_action();
    bool CanvasETs_MouseDown(int x, int y);
    void CanvasETs_Paint(QPainter& g);
    /// The client e-mail request with the window's socket and the main window's address as sender.
    /// Without a main window it says that the e-mail could not be sent; when the account it was
    /// opened for is no longer the one signed in, that it was not sent.
    ClientEmailResult emailClient(const QString& toEmail, const QString& subject, const QString& body,
                                  const QString& cc);
    void Event_Open();

    QzRectangle* QzRectangle2 = nullptr;
    QzRectangle* QzRectangle1 = nullptr;
    QzRectangle* Rectangle1 = nullptr;
    QzTextField* TextFieldclientEmail = nullptr;
    QzButton* QzButtonSendEmail = nullptr;
    QzButton* QzButtonCancel = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QzTextField* TextFieldCC = nullptr;
    QzTextArea* TextAreaBody = nullptr;
    QLabel* Label7 = nullptr;
    QzTextField* TextFieldSubject = nullptr;
    FormClient socketForEmail;
    QLabel* Label2 = nullptr;
    EmailTemplatePicker* CanvasETs = nullptr;
    QLineEdit* FirstTabOrder = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void captureAlbum();
    void setSending(bool sending);
    void accountGone();
    bool writtenForAnotherAccount() const;

    ControlLocks m_locks;
    AlbumPtr m_album;
    /// The account signed in when the album was captured: the one whose client the e-mail is for.
    std::optional<qint64> m_accountId;
    bool m_sending = false;
    /// Its account went while a send was under way: the window closes once the send has ended.
    bool m_closeAfterSend = false;
};
