#include "msgboxvelbowindow.h"

#include <cmath>

#include <QLabel>
#include <QPainter>
#include <QTextLayout>

#include "app.h"
#include "bundlepictures.h"
#include "controlmaker.h"
#include "qzbutton.h"
#include "system.h"

namespace {
const QColor background(0xEA, 0xEA, 0xEA);
const QColor messageColour(0x33, 0x33, 0x33);
constexpr int margin = 22;
constexpr int labelLeft = 124;
constexpr int labelWidth = 292;
constexpr int labelLeastHeight = 64;
constexpr int buttonTop = 105;
constexpr int buttonWidth = 120;
constexpr int buttonHeight = 33;

MsgBoxVelboWindow::Responder& responder() {
    static MsgBoxVelboWindow::Responder current;
    return current;
}

/// A plain canvas whose painting is done by its window.
class IconCanvas final : public QWidget {
public:
    IconCanvas(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), m_paint(std::move(paint)) {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        m_paint(g);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

/// The message: plain text that wraps at word boundaries and, where one word is wider than the label
/// (a long file name, a URL in a service reply), inside that word, so that every character shows.
class MessageLabel final : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override {
        const QMargins margins = contentsMargins();
        return int(std::ceil(textSize(width - margins.left() - margins.right()).height())) + margins.top() +
               margins.bottom();
    }
    /// The least size that still shows the whole message: one character per line.
    QSize minimumSizeHint() const override {
        const QSizeF text = textSize(0);
        const QMargins margins = contentsMargins();
        return QSize(int(std::ceil(text.width())) + margins.left() + margins.right(),
                     int(std::ceil(text.height())) + margins.top() + margins.bottom());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        g.setPen(palette().color(foregroundRole()));
        QTextLayout layout;
        layOut(layout, contentsRect().width());
        layout.draw(&g, contentsRect().topLeft());
    }

private:
    /// Lays the text out in lines no wider than width; returns the widest line and the total height.
    QSizeF layOut(QTextLayout& layout, qreal width) const {
        // QTextLayout breaks lines only at the Unicode line separator.
        QString shown = text();
        shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator)
            .replace(QLatin1Char('\r'), QChar::LineSeparator);
        layout.setText(shown);
        layout.setFont(font());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal height = 0;
        qreal widest = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(std::max<qreal>(0, width));
            line.setPosition(QPointF(0, height));
            height += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        return {widest, height};
    }
    QSizeF textSize(qreal width) const {
        QTextLayout layout;
        return layOut(layout, width);
    }
};

QzButton* makeButton(QWidget* parent, const char* name, const QString& picture, int left) {
    auto* button = new QzButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // The icon comes first, so that every rendering the settings below start already has it.
    button->iconPicture = loadBundlePicture(picture);
    button->iconPicturex2 = loadBundlePicture(picture + QStringLiteral("x2"));
    button->setGeometry(left, buttonTop, buttonWidth, buttonHeight);
    button->ButtonType = 1;
    button->setBGColorForStupidWindoze(Qt::white);
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}
} // namespace

MsgBoxVelboWindow::MsgBoxVelboWindow(const QString& message, bool yesNo, bool alertPicture, QWidget* parent)
    : QDialog(parent), m_message(message), m_yesNo(yesNo) {
    setModal(true);
    // A movable dialog with an empty title and no close, minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString());
    setAutoFillBackground(true);
    ControlMaker::setColour(this, QPalette::Window, background);

    CreateControls();
    // Album names, file names and service replies end up here: never render them as markup.
    Label1->setText(message);
    if (yesNo) {
        QzButtonYes->show();
        QzButtonNo->show();
    } else {
        QzButtonOK->show();
    }
    this->alertPicture = alertPicture;
    layoutForMessage();
}

void MsgBoxVelboWindow::CreateControls() {
    QzButtonYes = makeButton(this, "QzButtonYes", QStringLiteral("greyyes"), 308);
    connect(QzButtonYes, &QzButton::action, this, &MsgBoxVelboWindow::QzButtonYes_action);

    Label1 = new MessageLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextInteractionFlags(Qt::NoTextInteraction);
    Label1->setFont(ControlMaker::textFont(ControlMaker::bodyText));
    ControlMaker::setColour(Label1, QPalette::WindowText, messageColour);

    Canvas1 = new IconCanvas(this, [this](QPainter& g) { Canvas1_Paint(g); });
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(margin, margin, 64, 64);

    QzButtonOK = makeButton(this, "QzButtonOK", QStringLiteral("greyok"), 307);
    connect(QzButtonOK, &QzButton::action, this, &MsgBoxVelboWindow::QzButtonOK_action);
    QzButtonNo = makeButton(this, "QzButtonNo", QStringLiteral("greyno"), 165);
    connect(QzButtonNo, &QzButton::action, this, &MsgBoxVelboWindow::QzButtonNo_action);
}

void MsgBoxVelboWindow::layoutForMessage() {
    // The box keeps its width and grows downwards until the whole wrapped message fits; the
    // buttons keep their distance to the bottom edge.
    const int needed = m_message.isEmpty() ? 0 : Label1->heightForWidth(labelWidth);
    const int labelHeight = std::max(labelLeastHeight, needed);
    const int growth = labelHeight - labelLeastHeight;
    Label1->setGeometry(labelLeft, margin, labelWidth, labelHeight);
    for (QzButton* button : {QzButtonYes, QzButtonOK, QzButtonNo})
        button->move(button->x(), buttonTop + growth);
    setFixedSize(boxWidth, leastHeight + growth);
}

void MsgBoxVelboWindow::Canvas1_Paint(QPainter& g) {
    g.fillRect(QRect(0, 0, Canvas1->width(), Canvas1->height()), background);
    // The icon is drawn at its own size at either display scale; it has no double-resolution partner.
    const QImage icon =
        loadBundlePicture(alertPicture ? QStringLiteral("errorwarning") : QStringLiteral("Velbo64"));
    if (!icon.isNull())
        g.drawImage(QPointF(0, 0), icon);
}

void MsgBoxVelboWindow::QzButtonYes_action() {
    answer(true);
}

void MsgBoxVelboWindow::QzButtonOK_action() {
    answer(true);
}

void MsgBoxVelboWindow::QzButtonNo_action() {
    answer(false);
}

void MsgBoxVelboWindow::answer(bool yes) {
    result = yes;
    emit buttonClicked(yes);
    accept();
}

void MsgBoxVelboWindow::reject() {}

void MsgBoxVelboWindow::ShowModal() {
    if (const Responder& answerer = responder()) {
        result = answerer(m_message, m_yesNo, alertPicture);
        emit buttonClicked(result);
        return;
    }
    exec();
}

void MsgBoxVelboWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    if (soundbeep)
        beep();
}

void MsgBoxVelboWindow::install() {
    App::get().messageBox = [](const QString& message, bool yesNo, bool alertPicture) {
        MsgBoxVelboWindow box(message, yesNo, alertPicture);
        box.ShowModal();
        return box.result;
    };
}

void MsgBoxVelboWindow::setResponder(Responder responder) {
    ::responder() = std::move(responder);
}
