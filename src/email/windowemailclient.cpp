/*
 * A window in which the signed-in user writes an e-mail to the current album's client, filled from
 * a saved template and sent through sendClientEmail. openFrom builds it for a main window, copies
 * in the client's and the user's addresses, shows it and loads the template. The album and account
 * are captured once, at show or first template load, so later template choices merge the same
 * client and a send is refused once the main window has moved to another account. While a send
 * waits, m_sending blocks both buttons, a second send and closing, and a close asked for meanwhile
 * runs after the send.
 */
#include "windowemailclient.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "app.h"
#include "controlmaker.h"
#include "emailcontrols.h"
#include "emailtemplatepicker.h"
#include "preferences.h"
#include "qzbutton.h"
#include "qzrectangle.h"
#include "qztextarea.h"
#include "qztextfield.h"
#include "system.h"
#include "weblink.h"
#include "windowemailtemplates.h"
#include "windowmainbase.h"

using namespace EmailControls;

namespace {
// The design rectangles below are in this space; the minimum height is 17 pixels less, so
// bottom-locked controls can move up by that much.
constexpr QSize designSize(600, 517);
constexpr int L = ControlLocks::Left;
constexpr int T = ControlLocks::Top;
constexpr int R = ControlLocks::Right;
constexpr int B = ControlLocks::Bottom;
} // namespace

WindowEmailClient::WindowEmailClient() : m_locks(designSize) {
    setObjectName(QStringLiteral("WindowEmailClient"));
    // Closing deletes the window, so nothing may use it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    makeSheetWindow(this, QStringLiteral("Email Client"));
    resize(designSize);
    setMinimumSize(600, 500);
    setMaximumSize(32000, 32000);
    CreateControls();
    // wm is still null here, so loadEmailTemplate returns early; openFrom loads the template again
    // once wm is set.
    Event_Open();
}

WindowEmailClient::~WindowEmailClient() = default;

WindowEmailClient* WindowEmailClient::openFrom(WindowMainBase* mainWindow) {
    // Without a main window or an album there is nobody to write to: a beep and no window.
    if (!mainWindow || !mainWindow->currentAlbum) {
        beep();
        return nullptr;
    }
    auto* window = new WindowEmailClient;
    window->wm = mainWindow;
    window->TextFieldclientEmail->setText(mainWindow->currentAlbum->clientemail);
    // CC starts as the user's own address; loading a template replaces it with the template's CC,
    // even an empty one.
    window->TextFieldCC->setText(mainWindow->userEmail);
    // Showing first lets showEvent capture the album that loadEmailTemplate then merges.
    window->show();
    window->loadEmailTemplate();
    return window;
}

void WindowEmailClient::closeForGoneAccount(WindowMainBase* mainWindow) {
    // Every top-level e-mail window of that main window is told, not only the first found.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<WindowEmailClient*>(top); window && window->wm == mainWindow)
            window->accountGone();
}

void WindowEmailClient::accountGone() {
    // The templates belong to this computer, not to the account: an editor open over this window
    // keeps its edits, and would otherwise go with it.
    if (WindowEmailTemplates* editor = WindowEmailTemplates::openEditor(); editor && editor->wec == this)
        editor->forgetOpener(wm);
    // closeEvent would refuse a close now; the flag has the send handler close once the request
    // returns.
    if (m_sending) {
        m_closeAfterSend = true;
        return;
    }
    close();
}

void WindowEmailClient::CreateControls() {
    QzRectangle2 = makeBox(this, "QzRectangle2");
    // The boxes are made before the fields laid over them, so the later-made fields paint on top.
    m_locks.add(QzRectangle2, QRect(166, 187, 344, 30), L | T | R);
    QzRectangle1 = makeBox(this, "QzRectangle1");
    m_locks.add(QzRectangle1, QRect(166, 135, 344, 30), L | T | R);
    Rectangle1 = makeBox(this, "Rectangle1");
    m_locks.add(Rectangle1, QRect(166, 83, 344, 30), L | T | R);
    TextFieldclientEmail = makeField(this, "TextFieldclientEmail", QStringLiteral("Client Email"));
    // The field sits 8 pixels lower than its box and ends at the box's bottom edge.
    m_locks.add(TextFieldclientEmail, QRect(166, 91, 344, 22), L | T | R);
    QzButtonSendEmail =
        ControlMaker::pictureButton(this, "QzButtonSendEmail", QStringLiteral("greysendemail"),
                                    ControlMaker::buttonBackground, QStringLiteral("greysendemail"));
    // Locked right and bottom, the buttons follow that corner at their design size.
    m_locks.add(QzButtonSendEmail, QRect(390, 434, 120, 33), R | B);
    QzButtonCancel = ControlMaker::pictureButton(this, "QzButtonCancel", QStringLiteral("greycancel"),
                                                 ControlMaker::buttonBackground);
    m_locks.add(QzButtonCancel, QRect(249, 434, 120, 33), R | B);
    Label4 = makeLabel(this, "Label4", QStringLiteral("To"));
    m_locks.add(Label4, QRect(91, 88, 67, 21), L | T);
    Label5 = makeLabel(this, "Label5", QStringLiteral("CC"));
    m_locks.add(Label5, QRect(90, 140, 67, 21), L | T);
    TextFieldCC = makeField(this, "TextFieldCC", QStringLiteral("CC"));
    m_locks.add(TextFieldCC, QRect(166, 143, 344, 22), L | T | R);
    TextAreaBody = makeBodyArea(this, "TextAreaBody");
    // Locked on all four sides, the body takes all of the window's growth.
    m_locks.add(TextAreaBody, QRect(91, 241, 420, 172), L | T | R | B);
    Label7 = makeLabel(this, "Label7", QStringLiteral("Subject"));
    m_locks.add(Label7, QRect(91, 192, 67, 21), L | T);
    TextFieldSubject = makeField(this, "TextFieldSubject", QStringLiteral("Subject"));
    m_locks.add(TextFieldSubject, QRect(166, 195, 344, 22), L | T | R);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Email Your Client"), ControlMaker::headingText, true,
                       fieldText);
    m_locks.add(Label2, QRect(90, 45, 226, 20), L | T | R);
    CanvasETs = new EmailTemplatePicker(*this, this);
    m_locks.add(CanvasETs, QRect(280, 39, 230, 26), L | T | R);
    FirstTabOrder = makeFirstTabOrder(this);
    // At y 560 it starts 43 pixels below the design height, and locked to the bottom it stays that
    // far below the bottom edge whatever the size.
    m_locks.add(FirstTabOrder, QRect(523, 560, 80, 22), R | B);

    setTabOrder(FirstTabOrder, TextFieldclientEmail);
    setTabOrder(TextFieldclientEmail, TextFieldCC);
    setTabOrder(TextFieldCC, TextFieldSubject);
    setTabOrder(TextFieldSubject, TextAreaBody);
    FirstTabOrder->setFocus();

    connect(QzButtonSendEmail, &QzButton::action, this, &WindowEmailClient::QzButtonSendEmail_action);
    connect(QzButtonCancel, &QzButton::action, this, &WindowEmailClient::QzButtonCancel_action);
}

void WindowEmailClient::Event_Open() {
    loadthestuff(QString());
}

// A name makes that template current; with no name the second saved name is the default when there
// are at least two. With fewer, currentEmailTemplate stays as it was, none at first, and
// loadEmailTemplate leaves the fields alone.
void WindowEmailClient::loadthestuff(const QString& name) {
    Preferences& prefs = *App::get().prefs;
    etNames = prefs.getSavedEmailTemplateNames();
    if (!name.isEmpty())
        currentEmailTemplate = prefs.getEmailTemplate(name);
    else if (etNames.size() >= 2)
        currentEmailTemplate = prefs.getEmailTemplate(etNames[1]);
    loadEmailTemplate();
    CanvasETs->update();
}

void WindowEmailClient::captureAlbum() {
    // Only the first capture counts, and it needs a main window.
    if (m_album || !wm)
        return;
    m_album = wm->currentAlbum;
    m_accountId = wm->userId;
}

void WindowEmailClient::loadEmailTemplate() {
    if (!currentEmailTemplate || !wm)
        return;
    captureAlbum();
    // Without an album there is nobody to merge in: the fields stay as they are.
    if (!m_album)
        return;
    TextFieldSubject->setText(currentEmailTemplate->subject);
    TextFieldCC->setText(currentEmailTemplate->cc);
    TextAreaBody->clear();
    // The client's name, e-mail and passcode come from the captured album; the login link and
    // first name come from the main window as it is now.
    TextAreaBody->setPlainText(currentEmailTemplate->getMergedBody(m_album->clientname, loginLink(wm->userId),
                                                                   wm->firstname, m_album->clientemail,
                                                                   m_album->clientpasscode));
}

void WindowEmailClient::QzButtonSendEmail_action() {
    if (m_sending)
        return;
    // Checked by the template's name at send time, however much the fields were edited.
    if (currentTemplateRefused()) {
        App::get().MsgBoxVelbo(QLatin1String(refusedTemplateMessage), false, true);
        return;
    }
    const ClientEmailResult result = emailClient(TextFieldclientEmail->text(), TextFieldSubject->text(),
                                                 TextAreaBody->toPlainText(), TextFieldCC->text());
    // Closes on success, or when the account went during the send whatever the result; otherwise
    // the window stays for another try.
    if (result == ClientEmailResult::Sent || m_closeAfterSend)
        close();
}

ClientEmailResult WindowEmailClient::emailClient(const QString& toEmail, const QString& subject,
                                                 const QString& body, const QString& cc) {
    if (!wm) {
        App::get().MsgBoxVelbo(QLatin1String(ClientEmailRequest::failedMessage), false, true);
        return ClientEmailResult::NotSent;
    }
    // Only a captured account can be compared; with none captured the send goes ahead.
    if (writtenForAnotherAccount()) {
        App::get().MsgBoxVelbo(QLatin1String(goneAccountMessage), false, true);
        return ClientEmailResult::NotSent;
    }
    const QString fromEmail = wm->userEmail;
    const int timeout = wm->requestTimeout(ClientEmailRequest::timeout);
    // sendClientEmail runs the event loop while it waits, so m_sending and the disabled buttons
    // keep clicks from starting a second send or closing the window.
    setSending(true);
    const ClientEmailResult result =
        sendClientEmail(socketForEmail, {toEmail, subject, body, cc}, fromEmail, timeout);
    setSending(false);
    return result;
}

bool WindowEmailClient::writtenForAnotherAccount() const {
    // True when an account was captured and the main window is gone or now holds another user id.
    return m_accountId && (!wm || wm->userId != *m_accountId);
}

void WindowEmailClient::setSending(bool sending) {
    m_sending = sending;
    QzButtonSendEmail->setEnabled(!sending);
    QzButtonCancel->setEnabled(!sending);
}

void WindowEmailClient::QzButtonCancel_action() {
    if (m_sending)
        return;
    close();
}

// Hands the click to the picker, which does the work.
bool WindowEmailClient::CanvasETs_MouseDown(int x, int y) {
    return CanvasETs->CanvasETs_MouseDown(x, y);
}

void WindowEmailClient::CanvasETs_Paint(QPainter& g) {
    CanvasETs->CanvasETs_Paint(g);
}

void WindowEmailClient::showEvent(QShowEvent* event) {
    // Captures the album current when the window appears, before the main window can switch to
    // another.
    captureAlbum();
    QWidget::showEvent(event);
}

void WindowEmailClient::closeEvent(QCloseEvent* event) {
    // The request waits with the event loop running; the window must outlive it.
    if (m_sending) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void WindowEmailClient::resizeEvent(QResizeEvent* event) {
    // Controls are placed for the new size before the base handling runs.
    m_locks.apply(size());
    QWidget::resizeEvent(event);
}
