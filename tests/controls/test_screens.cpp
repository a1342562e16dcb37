// Pictures of every control in every state, saved under the build folder for people to look at.
// They check nothing beyond "it paints"; the run at QT_SCALE_FACTOR=2 saves the scale-2 set.
#include <QPainter>

#include <gtest/gtest.h>

#include "bundlepictures.h"
#include "controlsfixture.h"
#include "drawqzpopup.h"
#include "msgboxvelbowindow.h"
#include "qzbutton.h"
#include "qzcyborgbutton.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "qzrectangle.h"
#include "qztextfield.h"

using namespace controlstest;

namespace {

class Surface final : public QWidget {
public:
    explicit Surface(const QColor& colour, QWidget* parent = nullptr) : QWidget(parent) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, colour);
        setPalette(colours);
        setAutoFillBackground(true);
    }
};

class PopupCanvas final : public QWidget {
public:
    explicit PopupCanvas(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        drawQzPopup(m_text, g);
    }

private:
    QString m_text;
};

const char* const states[] = {"up", "hover", "down"};

class Screens : public ControlsTest {};

TEST_F(Screens, PictureButtons) {
    Surface surface(QColor(0xEA, 0xEA, 0xEA));
    surface.resize(140, 50);
    auto* button = new QzButton(&surface);
    button->setGeometry(10, 8, 120, 33);
    button->iconPicture = loadBundlePicture(QStringLiteral("greyok"));
    button->iconPicturex2 = loadBundlePicture(QStringLiteral("greyokx2"));
    button->ButtonType = 1;
    button->setBGColorForStupidWindoze(QColor(0xEA, 0xEA, 0xEA));
    surface.show();
    for (const char* state : states) {
        button->setState(QString::fromLatin1(state));
        saveScreen(&surface, QStringLiteral("qzbutton_picture_%1").arg(QLatin1String(state)));
    }
}

TEST_F(Screens, TextAndIconButtons) {
    Surface surface(QColor(0xC0, 0xC0, 0xC0));
    surface.resize(250, 50);
    auto* text = new QzButton(&surface);
    text->setGeometry(10, 8, 100, 30);
    text->ButtonType = 3;
    text->setBGColorForStupidWindoze(QColor(0xC0, 0xC0, 0xC0));
    text->setCaption(QStringLiteral("Later"));
    auto* icon = new QzButton(&surface);
    icon->setGeometry(130, 10, 48, 42 / 2);
    icon->ButtonType = 2;
    icon->iconPicture = loadBundlePicture(QStringLiteral("dropdownlight"));
    icon->iconPicturex2 = loadBundlePicture(QStringLiteral("dropdownlightx2"));
    icon->setIconBGColorUp(QColor(0xDD, 0xDD, 0xDD));
    icon->setIconBGColorHover(QColor(0xFF, 0xE0, 0x80));
    icon->setIconBGColorDown(QColor(0xFF, 0xCC, 0x00));
    surface.show();
    for (const char* state : states) {
        text->setState(QString::fromLatin1(state));
        icon->setState(QString::fromLatin1(state));
        saveScreen(&surface, QStringLiteral("qzbutton_text_and_icon_%1").arg(QLatin1String(state)));
    }
}

TEST_F(Screens, Tabs) {
    Surface bar(QColor(0x33, 0x33, 0x33));
    bar.resize(150, 60);
    auto* albums = new QzCyborgButton(&bar);
    albums->setGeometry(0, 0, 66, 60);
    auto* newAlbum = new QzCyborgButton(&bar);
    newAlbum->setGeometry(66, 0, 84, 60);
    for (auto [tab, light, dark] : {std::tuple{albums, "navalbums", "navdarkalbums"},
                                    std::tuple{newAlbum, "navnewalbum", "navdarknewalbum"}}) {
        tab->colorDown = QColor(0xFF, 0xCC, 0x00);
        tab->colorHover = QColor(0x22, 0x22, 0x22);
        tab->colorUp = QColor(0x33, 0x33, 0x33);
        tab->picDown = loadBundlePicture(QString::fromLatin1(dark));
        tab->picHover = loadBundlePicture(QString::fromLatin1(light));
        tab->picUp = tab->picHover;
    }
    bar.show();
    for (const char* state : states) {
        albums->state = QStringLiteral("down");
        newAlbum->state = QString::fromLatin1(state);
        saveScreen(&bar, QStringLiteral("qzcyborgbutton_newalbum_%1").arg(QLatin1String(state)));
    }
}

TEST_F(Screens, TickBoxProgressBarAndFields) {
    Surface surface(QColor(0xEA, 0xEA, 0xEA));
    surface.resize(330, 120);
    auto* box = new QzRadioBox(&surface);
    box->setGeometry(10, 8, 105, 20);
    box->setTextColor(QColor(0x99, 0x99, 0x99));
    box->setCaption(QStringLiteral("Approve Album"));
    auto* bar = new QzProgressBar(&surface);
    bar->setGeometry(10, 40, 306, 14);
    auto* rectangle = new QzRectangle(&surface);
    rectangle->setGeometry(10, 70, 200, 33);
    rectangle->setBorderWidth(0);
    auto* field = new QzTextField(&surface);
    field->setGeometry(12, 80, 196, 23);
    field->setFrame(false);
    field->setText(QStringLiteral("<b>Smith</b> & Jones"));
    surface.show();
    for (bool ticked : {false, true}) {
        box->setState(ticked);
        bar->setValue(ticked ? 65 : 0);
        saveScreen(&surface, ticked ? QStringLiteral("tickbox_on_progress_65")
                                    : QStringLiteral("tickbox_off_progress_0"));
    }
}

TEST_F(Screens, Popups) {
    Surface surface(QColor(0xEA, 0xEA, 0xEA));
    surface.resize(250, 70);
    new PopupCanvas(QStringLiteral("Smith & Jones Wedding"), &surface);
    surface.findChild<PopupCanvas*>()->setGeometry(10, 6, 230, 26);
    auto* longer =
        new PopupCanvas(QStringLiteral("A very long album name that cannot fit in the pop-up"), &surface);
    longer->setGeometry(10, 38, 230, 26);
    surface.show();
    saveScreen(&surface, QStringLiteral("popup"));
}

TEST_F(Screens, MessageBoxes) {
    struct Case {
        const char* name;
        QString message;
        bool yesNo;
        bool alert;
    };
    QString longMessage;
    for (int i = 0; i < 12; ++i)
        longMessage += QStringLiteral("The spread could not be uploaded. ");
    for (const Case& c : {Case{"msgbox_ok_logo", QStringLiteral("Your email has been sent."), false, false},
                          Case{"msgbox_yesno_alert",
                               QStringLiteral("Are you sure you want to delete this spread?"), true, true},
                          Case{"msgbox_long", longMessage, false, true}}) {
        MsgBoxVelboWindow box(c.message, c.yesNo, c.alert);
        box.show();
        saveScreen(&box, QString::fromLatin1(c.name));
    }
}

TEST_F(Screens, BundleSheet) {
    // Every bundle picture at its own size in drawing units, an "x2" partner at half its pixels.
    constexpr int cell = 140;
    constexpr int columns = 6;
    const QStringList& names = bundlePictureNames();
    const int rows = (int(names.size()) + columns - 1) / columns;
    Surface sheet(QColor(0xB0, 0xB0, 0xB0));
    sheet.resize(cell * columns, cell * rows + 300);
    class Sheet final : public QWidget {
    public:
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override {
            QPainter g(this);
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            const QStringList& names = bundlePictureNames();
            int index = 0;
            for (const QString& name : names) {
                if (name == QStringLiteral("desertscene"))
                    continue;
                const QImage picture = loadBundlePicture(name);
                const qreal divisor = name.endsWith(QStringLiteral("x2")) ? 2 : 1;
                const QPointF at((index % columns) * cell + 4, (index / columns) * cell + 4);
                g.drawImage(QRectF(at, QSizeF(picture.size()) / divisor), picture);
                g.setPen(Qt::black);
                g.drawText(QPointF(at.x(), at.y() + cell - 12), name);
                ++index;
            }
            const QImage scene = loadBundlePicture(QStringLiteral("desertscene"));
            g.drawImage(QPointF(4, ((index + columns - 1) / columns) * cell + 4), scene);
        }
    };
    auto* painter = new Sheet(&sheet);
    painter->resize(sheet.size());
    sheet.show();
    saveScreen(&sheet, QStringLiteral("bundle_sheet"));
}

} // namespace
