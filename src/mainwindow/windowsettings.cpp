#include "windowsettings.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>

#include "app.h"
#include "controlmaker.h"
#include "formclient.h"
#include "globals.h"
#include "passwordreset.h"
#include "preferences.h"
#include "qzbutton.h"
#include "qzrectangle.h"
#include "qztextfield.h"
#include "textutil.h"
#include "windowmain.h"

namespace {
constexpr int windowWidth = 600;
constexpr int windowHeight = 291;
const QColor windowBackground(0xEA, 0xEA, 0xEA);
const QColor boxFill(0xF2, 0xF2, 0xF2);
const QColor fieldText(0x33, 0x33, 0x33);
const QColor forgotText(0xB8, 0xB8, 0xB8);

/// The field sits inside its box; its place is given in window coordinates.
QzTextField* makeField(QzRectangle* box, const char* name, const QRect& windowGeometry, const QString& cue) {
    auto* field = ControlMaker::field(box, name, cue, fieldText, boxFill);
    field->setGeometry(windowGeometry.translated(-box->pos()));
    return field;
}

QzButton* makeButton(QWidget* parent, const char* name, const QRect& geometry, const QString& caption,
                     const char* picture, const QColor& background) {
    auto* button = ControlMaker::placed(
        ControlMaker::pictureButton(parent, name, QLatin1String(picture), background), geometry);
    button->setCaption(caption);
    return button;
}

void showMessage(const QString& message) {
    App::get().MsgBoxVelbo(message, false, true);
}
} // namespace

WindowSettings::WindowSettings(WindowMain* mainWindow) : QDialog(mainWindow), mwm(mainWindow) {
    setObjectName(QStringLiteral("WindowSettings"));
    setWindowTitle(QStringLiteral("My Account"));
    // A sheet over the main window: no close, minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(windowWidth, windowHeight);
    setAutoFillBackground(true);
    ControlMaker::setColour(this, QPalette::Window, windowBackground);
    CreateControls();
}

void WindowSettings::CreateControls() {
    // Created in tab order: the hidden FirstTabOrder takes the first focus, so neither visible field
    // has it when the window opens and Return does nothing until the user tabs into a field.
    FirstTabOrder = new QLineEdit(this);
    FirstTabOrder->setObjectName(QStringLiteral("FirstTabOrder"));
    FirstTabOrder->setGeometry(520, 317, 80, 22);

    Rectangle6 =
        ControlMaker::placed(ControlMaker::box(this, "Rectangle6", boxFill), QRect(147, 83, 306, 33));
    TextField1 = makeField(Rectangle6, "TextField1", QRect(150, 93, 303, 23), QStringLiteral("Email"));
    Rectangle5 =
        ControlMaker::placed(ControlMaker::box(this, "Rectangle5", boxFill), QRect(147, 141, 306, 33));
    TextField2 = makeField(Rectangle5, "TextField2", QRect(150, 151, 198, 23), QStringLiteral("Password"));
    TextField2->setEchoMode(QLineEdit::Password);

    QzButton1 = makeButton(this, "QzButton1", QRect(333, 208, 120, 33), QStringLiteral("OK"), "greyok",
                           windowBackground);
    QzButtonCancel = makeButton(this, "QzButtonCancel", QRect(191, 208, 120, 33), QStringLiteral("Cancel"),
                                "greycancel", ControlMaker::buttonBackground);

    Label2 = ControlMaker::placed(ControlMaker::label(this, "Label2", QStringLiteral("Velbo Account Details"),
                                                      ControlMaker::headingText, fieldText, true),
                                  QRect(147, 45, 306, 20));
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Label3 = ControlMaker::placed(ControlMaker::label(this, "Label3", QStringLiteral("Forgot Password?"),
                                                      ControlMaker::smallText, forgotText, false,
                                                      Qt::AlignRight | Qt::AlignVCenter),
                                  QRect(347, 173, 106, 20));

    ProgressWheel1 = new QProgressBar(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setGeometry(291, 128, 30, 28);
    ProgressWheel1->setRange(0, 0);
    ProgressWheel1->setTextVisible(false);
    ProgressWheel1->hide();

    setTabOrder(FirstTabOrder, TextField1);
    setTabOrder(TextField1, TextField2);
    FirstTabOrder->setFocus();

    TextField1->installEventFilter(this);
    TextField2->installEventFilter(this);
    Label3->installEventFilter(this);
    connect(QzButton1, &QzButton::action, this, &WindowSettings::QzButton1_action);
    connect(QzButtonCancel, &QzButton::action, this, &WindowSettings::QzButtonCancel_action);
}

WindowSettings* WindowSettings::open(WindowMain* mainWindow, const QString& email, const QString& password) {
    auto* window = new WindowSettings(mainWindow);
    if (!email.isEmpty())
        window->TextField1->setText(email);
    if (!password.isEmpty())
        window->TextField2->setText(password);
    window->Show();
    return window;
}

void WindowSettings::Show() {
    QDialog::open();
    FirstTabOrder->setFocus();
}

void WindowSettings::reject() {
    if (m_closing)
        QDialog::reject();
}

void WindowSettings::closeEvent(QCloseEvent* event) {
    if (event->spontaneous())
        m_closing = true;
    QDialog::closeEvent(event);
}

bool WindowSettings::event(QEvent* event) {
    if (m_deletion.postpone(event))
        return true;
    return QDialog::event(event);
}

void WindowSettings::closeWindow() {
    m_closing = true;
    close();
}

bool WindowSettings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == TextField1 || watched == TextField2)) {
        auto* field = static_cast<QzTextField*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        return field == TextField1 ? TextField1_KeyDown(field, key) : TextField2_KeyDown(field, key);
    }
    if (watched == Label3) {
        if (event->type() == QEvent::MouseButtonPress)
            return Label3_MouseDown();
        if (event->type() == QEvent::MouseButtonRelease) {
            Label3_MouseUp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool WindowSettings::handleKeyDown(QzTextField*, int key) {
    // Only Return: the keypad's Enter is a different key and does not confirm.
    if (key == Qt::Key_Return)
        doit();
    return false;
}

bool WindowSettings::TextField1_KeyDown(QzTextField* field, int key) {
    return handleKeyDown(field, key);
}

bool WindowSettings::TextField2_KeyDown(QzTextField* field, int key) {
    return handleKeyDown(field, key);
}

void WindowSettings::QzButton1_action() {
    doit();
}

void WindowSettings::QzButtonCancel_action() {
    closeWindow();
}

bool WindowSettings::Label3_MouseDown() {
    return true;
}

void WindowSettings::doit() {
    const QString email = TextField1->text();
    const QString password = TextField2->text();
    if (email.isEmpty() || password.isEmpty()) {
        showMessage(QStringLiteral("Username and password are required."));
        return;
    }
    // The events go on while the sign-in waits; a second OK or Return then would sign in twice.
    if (m_signInUnderWay || !mwm)
        return;
    const QPointer<WindowMain> main = mwm;
    // An address is the same whatever its letter case; a password is not. After a failed album
    // list the same sign-in is how the photographer asks for the list again.
    if (main->isLoggedInUser && !main->albumListFailed && equalsIgnoreCase(main->userEmail, email) &&
        main->userPass == password) {
        closeWindow();
        return;
    }
    // The typed credentials reach the main window only once the service has taken them: until then
    // it stays signed in, or out, as it was, and everything else goes on with the account before.
    const QPointer<WindowSettings> self(this);
    m_signInUnderWay = true;
    const auto waiting = m_deletion.hold();
    const auto done = qScopeGuard([this] { m_signInUnderWay = false; });
    const bool signedIn = main->signInAs(email, password);
    if (!signedIn || !main)
        return;

    // A Cancel during the wait may have closed the window; the sign-in has happened all the same,
    // so it is kept and the albums are loaded.
    if (self)
        hide();
    Preferences& prefs = *App::get().prefs;
    prefs.setValue(QStringLiteral("email"), email);
    prefs.setValue(QStringLiteral("password"), Globals::PWencryption(password, QStringLiteral("encrypt")));
    prefs.save();
    main->LoadUser();
    if (self)
        closeWindow();
}

void WindowSettings::Label3_MouseUp() {
    const QString email = TextField1->text();
    if (email.isEmpty()) {
        showMessage(QStringLiteral("We can't look you up without knowing your email address :)"));
        return;
    }
    // A second click while the request waits would mail a second new password.
    if (m_resetUnderWay)
        return;
    m_resetUnderWay = true;
    const auto waiting = m_deletion.hold();
    const auto done = qScopeGuard([this] { m_resetUnderWay = false; });
    Label3->setEnabled(false);
    ProgressWheel1->show();

    const QPointer<WindowSettings> self(this);
    const int timeout = mwm ? mwm->requestTimeout(PasswordReset::timeout) : PasswordReset::timeout;
    FormClient client;
    QString message;
    requestPasswordReset(client, email, timeout, &message);

    if (self)
        ProgressWheel1->hide();
    showMessage(message);
    if (!self)
        return;
    Label3->setEnabled(true);
    closeWindow();
}
