#include "windowmain.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app.h"
#include "globals.h"
#include "mainmenubar.h"
#include "preferences.h"
#include "signin.h"
#include "system.h"

namespace {
QPointer<WindowMain> s_window;
}

WindowMain::WindowMain(QWidget* parent) : WindowMainBase(parent) {
    setObjectName(QStringLiteral("WindowMain"));
    setWindowTitle(QStringLiteral("Velbo"));
    setMenuBar(MainMenuBar::instance());
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 800);

    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    Rectangle1 = new QWidget(page);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setAutoFillBackground(true);
    QPalette brand = Rectangle1->palette();
    brand.setColor(QPalette::Window, App::get().brandColor);
    Rectangle1->setPalette(brand);
    Rectangle1->setFixedHeight(40);
    auto* strip = new QHBoxLayout(Rectangle1);
    LabelUser = new QLabel(QStringLiteral("Not Logged In"), Rectangle1);
    LabelUser->setObjectName(QStringLiteral("LabelUser"));
    LabelUser->setTextFormat(Qt::PlainText);
    strip->addStretch();
    strip->addWidget(LabelUser);
    layout->addWidget(Rectangle1);
    layout->addStretch();
    setCentralWidget(page);

    App::get().wm = this;
    centreOnScreen();
}

WindowMain::~WindowMain() {
    if (App::exists() && App::get().wm == this)
        App::get().wm = nullptr;
}

WindowMain* WindowMain::get() {
    if (!s_window) {
        s_window = new WindowMain;
        s_window->show();
        QTimer::singleShot(0, s_window, [] {
            if (s_window)
                s_window->Open();
        });
    }
    return s_window;
}

void WindowMain::centreOnScreen() {
    const qint64 index = Globals::ScreenIndex(this);
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen =
        index >= 0 && index < screens.size() ? screens[index] : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void WindowMain::Open() {
    userEmail = App::get().prefs->getValue(QStringLiteral("email"));
    userPass = Globals::PWencryption(App::get().prefs->getValue(QStringLiteral("password")),
                                     QStringLiteral("decrypt"));
    if (!userEmail.isEmpty() && !userPass.isEmpty())
        LogIntoVelbo(false);
}

bool WindowMain::LogIntoVelbo(bool showErrors) {
    if (isLoggedInUser)
        return true;
    const SignInReply reply = requestSignIn(SocketVelboAuth, userEmail, userPass, 30);
    switch (reply.kind) {
    case SignInReply::Kind::WrongCredentials:
        if (showErrors)
            App::get().MsgBoxVelbo(
                QStringLiteral("Error updating Velbo : Sorry the admin email and password do not match"),
                false, true);
        isLoggedInUser = false;
        return false;
    case SignInReply::Kind::Error:
        if (showErrors)
            plainAlert(QStringLiteral("Error Updating Velbo: ") + reply.reply);
        isLoggedInUser = false;
        return false;
    case SignInReply::Kind::SignedIn:
        break;
    }
    userId = reply.adminId;
    userAlbumCount = reply.albumCount;
    if (userId > 0) {
        LabelUser->setText(QStringLiteral("Logged in as ") + userEmail);
        isLoggedInUser = true;
    }
    return isLoggedInUser;
}
