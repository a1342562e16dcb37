/*
 * Builds the Update window's controls at fixed positions and fills them from the SoftwareUpdate
 * state the first time the window is shown. The link label has no click handling of its own, so
 * the window filters its events: hovering underlines it, and a release either launches the
 * installer or opens its text as an address. Both launch buttons and the link call
 * SoftwareUpdate::LaunchInstaller and leave the window open. Cancel, the no-update OK button and
 * an opened address close it.
 */
#include "windowupdate.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "app.h"
#include "controlmaker.h"
#include "qzbutton.h"
#include "softwareupdate.h"
#include "system.h"

namespace {
constexpr int windowWidth = 600;
constexpr int windowHeight = 283;
const QColor windowBackground(0xEA, 0xEA, 0xEA);
const QColor bodyText(0x33, 0x33, 0x33);
const QColor linkText(0x00, 0xFF, 0x00);
// Below the message, clear of the buttons; the text sits under the launch icon.
constexpr int linkTop = 172;
// The link's text as it must read, exactly, for a click to start the installer rather than open an
// address.
constexpr const char* launchInstallerLink = "Launch Installer";

// Multi-line labels wrap and sit at the top of their box; single-line ones are centred vertically.
QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text, int pixels,
                  const QColor& colour, bool multiLine, bool bold = false) {
    auto* label = ControlMaker::placed(
        ControlMaker::label(parent, name, text, pixels, colour, bold,
                            Qt::AlignLeft | (multiLine ? Qt::AlignTop : Qt::AlignVCenter)),
        geometry);
    label->setWordWrap(multiLine);
    return label;
}

QzButton* makeButton(QWidget* parent, const char* name, const QRect& geometry, const char* picture,
                     const char* picturex2) {
    return ControlMaker::placed(ControlMaker::pictureButton(parent, name, QLatin1String(picture),
                                                            windowBackground, QLatin1String(picturex2)),
                                geometry);
}
} // namespace

WindowUpdate::WindowUpdate() {
    setObjectName(QStringLiteral("WindowUpdate"));
    setWindowTitle(QStringLiteral("Update"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(windowWidth, windowHeight);
    // Without auto-fill, the palette's Window colour would not be painted behind the controls.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, windowBackground);
    setPalette(colours);
    CreateControls();
}

WindowUpdate::~WindowUpdate() = default;

void WindowUpdate::CreateControls() {
    Label1 = makeLabel(
        this, "Label1", QRect(90, 70, 420, 40),
        QStringLiteral("We are phoning home to the mothership, even crazy alien technology is slowed "
                       "down you earthling's \"broadband\"."),
        ControlMaker::bodyText, bodyText, true);
    // A single space until Event_Open sets the link; the filter gives the label its hover and
    // click handling.
    Label2 = makeLabel(this, "Label2", QRect(219, linkTop, 410, 28), QStringLiteral(" "),
                       ControlMaker::systemText, linkText, false);
    Label2->installEventFilter(this);
    // QzButtonOkNoUpdate takes nearly the same box, so only one of the two is shown at a time.
    QzButtonOk = makeButton(this, "QzButtonOk", QRect(390, 200, 120, 33), "greylaunch", "greylaunch");
    QzButtonCancel =
        makeButton(this, "QzButtonCancel", QRect(248, 200, 120, 33), "greycancel", "greycancelx2");
    Label3 = makeLabel(this, "Label3", QRect(90, 203, 168, 30), QStringLiteral("You're running ver: "),
                       ControlMaker::smallText, QColor(0, 0, 0), false);
    QzButtonOk1 =
        makeButton(this, "QzButtonOk1", QRect(270, 117, 66, 61), "launchinstaller1", "launchinstaller1");
    LabelTitle = makeLabel(this, "LabelTitle", QRect(90, 45, 420, 20), QStringLiteral("Title"),
                           ControlMaker::headingText, bodyText, true, true);
    QzButtonOkNoUpdate =
        makeButton(this, "QzButtonOkNoUpdate", QRect(391, 200, 120, 33), "greyok", "greyokx2");
    QzButtonOkNoUpdate->hide();

    connect(QzButtonOk, &QzButton::action, this, &WindowUpdate::QzButtonOk_action);
    connect(QzButtonCancel, &QzButton::action, this, &WindowUpdate::QzButtonCancel_action);
    connect(QzButtonOk1, &QzButton::action, this, &WindowUpdate::QzButtonOk1_action);
    connect(QzButtonOkNoUpdate, &QzButton::action, this, &WindowUpdate::QzButtonOkNoUpdate_action);
}

void WindowUpdate::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show fills the window, so showing it again neither reruns the check nor
    // restores hidden buttons.
    if (m_opened)
        return;
    m_opened = true;
    Event_Open();
}

void WindowUpdate::Event_Open() {
    Label3->setText(QStringLiteral("You're running version ") + App::shortVersion());
    // The update timer opens the window only right after a check that found something to offer.
    const bool onOffer =
        SoftwareUpdate::DoUpdateCheckOnWinOpen ? SoftwareUpdate::UpdateIsAvailable(true) : true;
    // The texts are read only after any check above has run.
    LabelTitle->setText(SoftwareUpdate::Title);
    Label1->setText(SoftwareUpdate::message);
    Label2->setText(SoftwareUpdate::link);
    // With nothing on offer, the launch button gives way to a plain OK and the launch icon stops
    // responding, but the link stays.
    if (!onOffer) {
        QzButtonOkNoUpdate->show();
        QzButtonOk->hide();
        QzButtonOk1->setEnabled(false);
    }
}

bool WindowUpdate::eventFilter(QObject* watched, QEvent* event) {
    // Other watched objects go straight to the base filter.
    if (watched != Label2)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        Label2_MouseEnter();
        break;
    // Enter and Leave are not consumed, so the label still receives them.
    case QEvent::Leave:
        Label2_MouseExit();
        break;
    // The press is consumed and does nothing; the link acts only on release.
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        return Label2_MouseDown(int(mouse->position().x()), int(mouse->position().y()));
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        Label2_MouseUp(int(mouse->position().x()), int(mouse->position().y()));
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WindowUpdate::Label2_MouseEnter() {
    QFont font = Label2->font();
    font.setUnderline(true);
    Label2->setFont(font);
}

void WindowUpdate::Label2_MouseExit() {
    QFont font = Label2->font();
    font.setUnderline(false);
    Label2->setFont(font);
}

bool WindowUpdate::Label2_MouseDown(int, int) {
    return true;
}

void WindowUpdate::Label2_MouseUp(int, int) {
    const QString text = Label2->text();
    // Disabled so that a second click cannot start another launch; the window stays open.
    if (text == QLatin1String(launchInstallerLink)) {
        Label2->setEnabled(false);
        SoftwareUpdate::LaunchInstaller();
        return;
    }
    // An empty link does nothing. Any other text is taken as an address, and the window closes
    // once it is opened.
    if (text.isEmpty())
        return;
    openUrl(text);
    close();
}

void WindowUpdate::QzButtonOk_action() {
    // Disabled first, so a repeated click cannot launch the installer twice.
    QzButtonOk->setEnabled(false);
    SoftwareUpdate::LaunchInstaller();
}

void WindowUpdate::QzButtonOk1_action() {
    QzButtonOk1->setEnabled(false);
    SoftwareUpdate::LaunchInstaller();
}

void WindowUpdate::QzButtonCancel_action() {
    close();
}

void WindowUpdate::QzButtonOkNoUpdate_action() {
    close();
}
