#include "msgboxvelbowindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app.h"
#include "system.h"

MsgBoxVelboWindow::MsgBoxVelboWindow(const QString& message, bool yesNo, bool alertPicture, QWidget* parent)
    : QDialog(parent), m_message(message), m_yesNo(yesNo), m_alertPicture(alertPicture) {
    setModal(true);
    setWindowTitle(QStringLiteral("Velbo"));
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("MsgBoxIcon"));
    const QStyle::StandardPixmap picture =
        alertPicture ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    icon->setPixmap(style()->standardIcon(picture).pixmap(48, 48));
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("MsgBoxMessage"));
    // Album names, file names and service replies end up here: never render them as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setText(message);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (yesNo) {
        auto* no = new QPushButton(QStringLiteral("No"), this);
        no->setObjectName(QStringLiteral("ButtonNo"));
        auto* yes = new QPushButton(QStringLiteral("Yes"), this);
        yes->setObjectName(QStringLiteral("ButtonYes"));
        yes->setDefault(true);
        connect(no, &QPushButton::clicked, this, [this] { answer(false); });
        connect(yes, &QPushButton::clicked, this, [this] { answer(true); });
        buttons->addWidget(no);
        buttons->addWidget(yes);
    } else {
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("ButtonOK"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { answer(true); });
        buttons->addWidget(ok);
    }
    auto* body = new QHBoxLayout;
    body->addWidget(icon, 0, Qt::AlignTop);
    body->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

void MsgBoxVelboWindow::ShowModal() {
    exec();
}

void MsgBoxVelboWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    beep();
}

void MsgBoxVelboWindow::answer(bool yes) {
    result = yes;
    emit buttonClicked(yes);
    accept();
}

void MsgBoxVelboWindow::install() {
    App::get().messageBox = [](const QString& message, bool yesNo, bool alertPicture) {
        MsgBoxVelboWindow box(message, yesNo, alertPicture);
        box.ShowModal();
        return box.result;
    };
}
