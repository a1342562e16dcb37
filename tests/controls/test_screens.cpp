// The controls with their real bundle pictures, each composed as a window shows it: every test
// checks the sizes, colours and places of pictures and texts, and saves what it saw under the
// build folder for people to look at. The run at QT_SCALE_FACTOR=2 checks and saves the scale-2 set.
#include <algorithm>
#include <climits>
#include <functional>

#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include "bundlepictures.h"
#include "controlmaker.h"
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

// The grey behind most compositions, and the colour expected of every pixel that no control
// covers.
const QColor windowGrey(0xEA, 0xEA, 0xEA);

// A plain widget that fills itself with one colour, used as the ground each control is composed
// on.
class Surface final : public QWidget {
public:
    explicit Surface(const QColor& colour, QWidget* parent = nullptr) : QWidget(parent) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, colour);
        setPalette(colours);
        setAutoFillBackground(true);
    }
};

// Paints drawQzPopup with its text over the whole widget, so the popup can be grabbed and measured
// like any control.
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

/// What a control shows when it draws the picture into `into` over a fill: a canvas of `size`
/// drawing units at the test's display scale.
QImage drawnOver(QSize size, const QColor& under, const QImage& picture, const QRectF& into,
                 bool smooth = true) {
    // Sized in device pixels but given the scale as its pixel ratio, so drawing stays in units: at
    // scale 2 a 120 x 33 canvas holds 240 x 66 pixels.
    QImage image(size * scale(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale());
    image.fill(under);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pixmap smoothing can be turned off; the message box icons pass false because they are drawn
    // at their own size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // The whole picture is stretched into `into`, whatever its own size.
    painter.drawImage(into, picture, QRectF(picture.rect()));
    return image;
}

/// The area of a picture, given in drawing units.
QImage part(const QImage& image, const QRect& area) {
    const int s = scale();
    // Both corner and size are multiplied by the scale: at scale 2, (10, 8, 120, 33) becomes (20,
    // 16, 240, 66) in pixels.
    return image.copy(QRect(area.topLeft() * s, area.size() * s));
}

// Compares red, green and blue only, each within the tolerance; alpha is ignored.
bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

/// The first pixel where two pictures differ by more than the rounding of a blend; empty when they agree.
std::string firstDifference(const QImage& shown, const QImage& expected) {
    // A size mismatch is reported first, so the loop below never reads past the smaller picture.
    if (shown.size() != expected.size())
        return "the pictures differ in size";
    // Scans row by row and reports the first pixel more than 3 off in any channel, with its pixel
    // position and both colours by name.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!near(shown.pixelColor(x, y), expected.pixelColor(x, y), 3))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(shown.pixelColor(x, y).name(), expected.pixelColor(x, y).name())
                    .toStdString();
    // The empty string means the pictures match; the tests compare the result with "".
    return {};
}

/// The bounds, in drawing units rounded outwards, of the pixels in the area (drawing units) that
/// the test counts as ink.
QRect inkBounds(const QImage& image, const QRect& area, const std::function<bool(QColor)>& isInk) {
    const int s = scale();
    // right stays -1 when no pixel counts as ink, which is how an empty area is detected below.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    // The loops run to bottom() + 1 and right() + 1 because QRect's bottom and right are
    // inclusive; at scale 2, unit row 0 covers pixel rows 0 and 1.
    for (int y = area.top() * s; y < (area.bottom() + 1) * s; ++y)
        for (int x = area.left() * s; x < (area.right() + 1) * s; ++x)
            if (isInk(image.pixelColor(x, y))) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // With no ink the result is an empty QRect, which callers check with isEmpty.
    if (right < 0)
        return {};
    // Pixel bounds are divided by the scale, rounding down, into an inclusive rectangle: pixels 5
    // to 9 at scale 2 give units 2 to 4.
    return QRect(QPoint(left / s, top / s), QPoint(right / s, bottom / s));
}

// In the order the state-indexed tables below use.
const char* const states[] = {"up", "hover", "down"};

// Adds nothing to ControlsTest; it only groups these compositions.
class Screens : public ControlsTest {};

TEST_F(Screens, PictureButtons) {
    // The message box's OK button on the window's grey: the icon is the whole face in every state.
    Surface surface(windowGrey);
    surface.resize(140, 50);
    auto* button = new QzButton(&surface);
    // Type 1 shows the picture over the whole face; the expected face is the bundle picture loaded
    // for the test's scale, stretched over 120 x 33 on the grey.
    button->setGeometry(10, 8, 120, 33);
    button->iconPicture = loadBundlePicture(QStringLiteral("greyok"));
    button->iconPicturex2 = loadBundlePicture(QStringLiteral("greyokx2"));
    button->ButtonType = 1;
    button->setBGColorForStupidWindoze(windowGrey);
    surface.show();
    const QImage face =
        drawnOver(QSize(120, 33), windowGrey, loadBundlePicture(QStringLiteral("greyok"), scale()),
                  QRectF(0, 0, 120, 33));
    for (const char* state : states) {
        SCOPED_TRACE(state);
        button->setState(QString::fromLatin1(state));
        saveScreen(&surface, QStringLiteral("qzbutton_picture_%1").arg(QLatin1String(state)));
        const QImage shown = grabbed(&surface);
        // The face must match in every state, and the pixels one unit outside its top-left and
        // bottom-right corners must still be the window's grey.
        EXPECT_EQ(firstDifference(part(shown, button->geometry()), face), "");
        EXPECT_EQ(colourAt(shown, 9, 7), windowGrey);
        EXPECT_EQ(colourAt(shown, 130, 41), windowGrey);
    }
}

TEST_F(Screens, TextAndIconButtons) {
    const QColor under(0xC0, 0xC0, 0xC0);
    Surface surface(under);
    surface.resize(250, 50);
    auto* text = new QzButton(&surface);
    text->setGeometry(10, 8, 100, 30);
    // A type 3 button with a caption, and beside it a type 2 icon button 48 x 21 with its own
    // background colour for each state.
    text->ButtonType = 3;
    text->setBGColorForStupidWindoze(under);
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

    struct Look {
        QColor middle, face, caption, iconColour;
    };
    // One look per entry of `states`: the middle ring, the face, the caption colour and the icon
    // button's background.
    const Look looks[] = {
        {QColor(0x88, 0x88, 0x88), QColor(0x66, 0x66, 0x66), QColor(0xDD, 0xDD, 0xDD),
         QColor(0xDD, 0xDD, 0xDD)},
        {QColor(0x66, 0x66, 0x66), QColor(0x55, 0x55, 0x55), QColor(0xFF, 0xFF, 0xFF),
         QColor(0xFF, 0xE0, 0x80)},
        {QColor(0x66, 0x66, 0x66), QColor(0x22, 0x22, 0x22), QColor(0xAA, 0xAA, 0xAA),
         QColor(0xFF, 0xCC, 0x00)},
    };
    const QImage arrow = loadBundlePicture(QStringLiteral("dropdownlight"), scale());
    for (int i = 0; i < 3; ++i) {
        const Look& look = looks[i];
        SCOPED_TRACE(states[i]);
        text->setState(QString::fromLatin1(states[i]));
        icon->setState(QString::fromLatin1(states[i]));
        saveScreen(&surface, QStringLiteral("qzbutton_text_and_icon_%1").arg(QLatin1String(states[i])));
        const QImage shown = grabbed(&surface);

        // The frame in pixels of the button's own picture: outer, middle and face, with the
        // background colour left outside its rounded corners.
        const QImage button = part(shown, text->geometry());
        // Pixel columns 0, 1 and 3 of the middle row hold the outer ring, the middle ring and the
        // face; pixel (0, 0) lies outside the rounded corner.
        const int middleRow = button.height() / 2;
        EXPECT_EQ(button.pixelColor(0, 0), under);
        EXPECT_EQ(button.pixelColor(0, middleRow), QColor(0x11, 0x11, 0x11));
        EXPECT_EQ(button.pixelColor(1, middleRow), look.middle);
        EXPECT_EQ(button.pixelColor(3, middleRow), look.face);
        // The caption, in its state's colour, stands in the middle of the face.
        const QRect caption =
            inkBounds(button, QRect(3, 3, 94, 24), [&](QColor c) { return near(c, look.caption, 4); });
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_NEAR(caption.center().x(), 50, 3);
        EXPECT_NEAR(caption.center().y(), 15, 4);

        // The arrow stretched over the whole icon button, on its state's colour.
        EXPECT_EQ(firstDifference(part(shown, icon->geometry()),
                                  drawnOver(QSize(48, 21), look.iconColour, arrow, QRectF(0, 0, 48, 21))),
                  "");
    }
}

TEST_F(Screens, Tabs) {
    Surface bar(QColor(0x33, 0x33, 0x33));
    bar.resize(150, 60);
    // The two tabs, 66 and 84 wide, fill the 150-wide bar side by side.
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
        // Up and hover share the light picture; only down uses the dark one.
        tab->picUp = tab->picHover;
    }
    bar.show();
    // Each tab's picture is made at the tab's size, so it covers the tab exactly over the state's colour.
    const QImage albumsDown =
        drawnOver(QSize(66, 60), albums->colorDown, loadBundlePicture(QStringLiteral("navdarkalbums")),
                  QRectF(0, 0, 66, 60));
    const struct {
        const char* state;
        QColor colour;
        const char* picture;
    } looks[] = {
        {"up", QColor(0x33, 0x33, 0x33), "navnewalbum"},
        {"hover", QColor(0x22, 0x22, 0x22), "navnewalbum"},
        {"down", QColor(0xFF, 0xCC, 0x00), "navdarknewalbum"},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.state);
        // Both states are written on each pass, so each look is composed with the albums tab down
        // and the new-album tab in that look's state.
        albums->state = QStringLiteral("down");
        newAlbum->state = QString::fromLatin1(look.state);
        saveScreen(&bar, QStringLiteral("qzcyborgbutton_newalbum_%1").arg(QLatin1String(look.state)));
        const QImage shown = grabbed(&bar);
        EXPECT_EQ(firstDifference(part(shown, albums->geometry()), albumsDown), "");
        EXPECT_EQ(firstDifference(part(shown, newAlbum->geometry()),
                                  drawnOver(QSize(84, 60), look.colour,
                                            loadBundlePicture(QString::fromLatin1(look.picture)),
                                            QRectF(0, 0, 84, 60))),
                  "");
    }
}

TEST_F(Screens, TickBoxProgressBarAndFields) {
    Surface surface(windowGrey);
    surface.resize(330, 120);
    auto* box = new QzRadioBox(&surface);
    box->setGeometry(10, 8, 105, 20);
    const QColor grey(0x99, 0x99, 0x99);
    box->setTextColor(grey);
    box->setCaption(QStringLiteral("Approve Album"));
    auto* bar = new QzProgressBar(&surface);
    bar->setGeometry(10, 40, 306, 14);
    auto* rectangle = new QzRectangle(&surface);
    rectangle->setGeometry(10, 70, 200, 33);
    // The borderless rectangle frames the frameless field inset 2 units from its left and 10 from
    // its top, so the two read as one box.
    rectangle->setBorderWidth(0);
    auto* field = new QzTextField(&surface);
    field->setGeometry(12, 80, 196, 23);
    field->setFrame(false);
    field->setText(QStringLiteral("<b>Smith</b> & Jones"));
    surface.show();

    // Holds the unticked box from the first pass; the ticked pass draws the tick over it, so the
    // false case must come first.
    QImage unticked;
    for (bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked, 65 %" : "not ticked, 0 %");
        box->setState(ticked);
        bar->setValue(ticked ? 65 : 0);
        saveScreen(&surface, ticked ? QStringLiteral("tickbox_on_progress_65")
                                    : QStringLiteral("tickbox_off_progress_0"));
        const QImage shown = grabbed(&surface);
        const QImage tickBox = part(shown, box->geometry());

        // The circle, 16 across, centred in the box's height; the caption in its colour from x 20.
        const auto ink = [&](QColor c) { return !near(c, windowGrey, 0x30); };
        // The circle spans units 0 to 15 across and 2 to 17 down in the 20-high box.
        EXPECT_EQ(inkBounds(tickBox, QRect(0, 0, 17, 20), ink), QRect(0, 2, 16, 16));
        const QRect caption = inkBounds(tickBox, QRect(17, 0, 88, 20), ink);
        EXPECT_GE(caption.left(), 20);
        EXPECT_LE(caption.left(), 21);
        bool captionColour = false;
        // The caption colour must appear somewhere from unit 20 onward; at scale 2 the scan starts
        // at pixel 40.
        for (int y = 0; y < tickBox.height(); ++y)
            for (int x = 20 * scale(); x < tickBox.width(); ++x)
                captionColour = captionColour || near(tickBox.pixelColor(x, y), grey, 8);
        EXPECT_TRUE(captionColour);
        if (!ticked) {
            // Unticked, the circle's middle at (8, 10) shows only the grey.
            EXPECT_EQ(colourAt(tickBox, 8, 10), windowGrey);
            unticked = tickBox;
        } else {
            // The same box with the tick picture over it, 15 x 15 from (0, 2.5).
            QImage expected = unticked.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&expected);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            const QImage tick = loadBundlePicture(QStringLiteral("approvespread"));
            painter.drawImage(QRectF(0, 2.5, 15, 15), tick, QRectF(tick.rect()));
            painter.end();
            EXPECT_EQ(firstDifference(tickBox, expected), "");
        }

        // The track 8 high in the middle of the bar's 14, filled 65 % in the brand colour.
        const QColor track(0xF2, 0xF2, 0xF2);
        const QColor brand(0xFF, 0xCC, 0x00);
        // The bar spans rows 40 to 53, so its 8-row track takes rows 43 to 50, with grey at rows
        // 42 and 51.
        EXPECT_EQ(colourAt(shown, 110, 42), windowGrey);
        EXPECT_EQ(colourAt(shown, 110, 43), ticked ? brand : track);
        EXPECT_EQ(colourAt(shown, 110, 50), ticked ? brand : track);
        EXPECT_EQ(colourAt(shown, 110, 51), windowGrey);
        // 65 % of 306 is about 199 units, so x 195 into the bar is filled and x 203 is not; x 300
        // is always track.
        EXPECT_EQ(colourAt(shown, 10 + 195, 47), ticked ? brand : track);
        EXPECT_EQ(colourAt(shown, 10 + 203, 47), track);
        EXPECT_EQ(colourAt(shown, 10 + 300, 47), track);

        // Field and rectangle read as one box in the control background; the markup is text.
        EXPECT_EQ(colourAt(shown, 15, 73), track);
        EXPECT_EQ(colourAt(shown, 205, 100), track);
        EXPECT_EQ(colourAt(shown, 9, 80), windowGrey);
        EXPECT_EQ(colourAt(shown, 210, 80), windowGrey);
        // The field shows the markup as literal characters.
        EXPECT_EQ(field->displayText(), QStringLiteral("<b>Smith</b> & Jones"));
    }
}

TEST_F(Screens, Popups) {
    Surface surface(windowGrey);
    surface.resize(250, 70);
    const QString shortText = QStringLiteral("Smith & Jones Wedding");
    const QString longText = QStringLiteral("A very long album name that cannot fit in the pop-up");
    auto* shorter = new PopupCanvas(shortText, &surface);
    // Each canvas is 230 x 26: one with text that fits and one with text too long for the pop-up.
    shorter->setGeometry(10, 6, 230, 26);
    auto* longer = new PopupCanvas(longText, &surface);
    longer->setGeometry(10, 38, 230, 26);
    surface.show();
    saveScreen(&surface, QStringLiteral("popup"));

    const QImage shown = grabbed(&surface);
    const QColor face(0xD6, 0xD6, 0xD6);
    const QColor edge(0xF2, 0xF2, 0xF2);
    // The body text font's metrics predict where drawQzPopup's text should land.
    const QFontMetricsF metrics(ControlMaker::textFont(ControlMaker::bodyText));
    // A 13 x 10 patch with the arrow drawn into (2, 2, 9, 6) over the face colour; compared with
    // the canvas from (211, 8), it puts the arrow at (213, 10).
    const QImage arrow = drawnOver(
        QSize(13, 10), face, loadBundlePicture(QStringLiteral("dropdownlight"), scale()), QRectF(2, 2, 9, 6));
    for (PopupCanvas* popup : {shorter, longer}) {
        SCOPED_TRACE(popup == shorter ? "short text" : "long text");
        const QImage canvas = part(shown, popup->geometry());
        // Row 3 is face, row 0 is the edge colour, and column 205 is the separator in the edge
        // colour.
        EXPECT_EQ(colourAt(canvas, 100, 3), face);
        EXPECT_EQ(colourAt(canvas, 100, 0), edge);
        EXPECT_EQ(colourAt(canvas, 205, 13), edge);
        // The arrow's corner at (213, 10), 9 x 6 units at either scale.
        EXPECT_EQ(firstDifference(part(canvas, QRect(211, 8, 13, 10)), arrow), "");
        // The text on one line with its baseline at (8, 18), shortened to fit the 197 units before
        // the separator.
        const QString& full = popup == shorter ? shortText : longText;
        // Eliding to 197 units must leave the short text whole and cut the long one.
        const QString drawn = metrics.elidedText(full, Qt::ElideRight, 197);
        EXPECT_EQ(drawn == full, popup == shorter);
        // tightBoundingRect is relative to the baseline, so it is moved to the baseline at (8, 18)
        // to give the predicted ink.
        const QRect place = metrics.tightBoundingRect(drawn).translated(8, 18).toAlignedRect();
        const QRect text =
            inkBounds(canvas, QRect(1, 1, 204, 24), [](QColor c) { return qGray(c.rgb()) < 0x90; });
        EXPECT_LT(place.right(), 205);
        // Anti-aliasing may leave a glyph's outermost column too faint to count.
        EXPECT_NEAR(text.left(), place.left(), 1);
        EXPECT_NEAR(text.right(), place.right(), 1);
        // Top and bottom must match the prediction exactly; only the sides get a unit of slack.
        EXPECT_EQ(text.top(), place.top());
        EXPECT_EQ(text.bottom(), place.bottom());
    }
}

TEST_F(Screens, MessageBoxes) {
    struct Case {
        const char* name;
        QString message;
        bool yesNo;
        bool alert;
    };
    QString longMessage;
    // Twelve repeats make the message long enough that the box must grow taller than 160.
    for (int i = 0; i < 12; ++i)
        longMessage += QStringLiteral("The spread could not be uploaded. ");
    for (const Case& c : {Case{"msgbox_ok_logo", QStringLiteral("Your email has been sent."), false, false},
                          Case{"msgbox_yesno_alert",
                               QStringLiteral("Are you sure you want to delete this spread?"), true, true},
                          Case{"msgbox_long", longMessage, false, true}}) {
        SCOPED_TRACE(c.name);
        MsgBoxVelboWindow box(c.message, c.yesNo, c.alert);
        box.show();
        saveScreen(&box, QString::fromLatin1(c.name));
        const QImage shown = grabbed(&box);

        // The width stays 450 in all three cases; only the long message changes the height.
        EXPECT_EQ(box.width(), 450);
        if (c.message == longMessage)
            EXPECT_GT(box.height(), 160);
        else
            EXPECT_EQ(box.height(), 160);

        // The icon at its own size in the top-left corner, whatever the display scale.
        const QImage icon =
            loadBundlePicture(c.alert ? QStringLiteral("errorwarning") : QStringLiteral("Velbo64"));
        // The icon, unsmoothed at its own 64 x 64, must sit at (22, 22) on the grey.
        EXPECT_EQ(firstDifference(
                      part(shown, QRect(22, 22, 64, 64)),
                      drawnOver(QSize(64, 64), windowGrey, icon, QRectF(QPointF(0, 0), icon.size()), false)),
                  "");

        // The buttons, their pictures covering their faces, 22 units in from the bottom right.
        struct Shown {
            QzButton* button;
            const char* picture;
            int left;
        };
        QList<Shown> buttons;
        if (c.yesNo)
            buttons = {{box.QzButtonNo, "greyno", 165}, {box.QzButtonYes, "greyyes", 308}};
        else
            buttons = {{box.QzButtonOK, "greyok", 307}};
        QList<QRect> covered = {QRect(22, 22, 64, 64), box.Label1->geometry()};
        for (const Shown& b : buttons) {
            // Each button is 120 x 33 with its bottom 22 units above the box's; the yes button's
            // right edge at 428 is 22 units from the 450 width.
            const QRect place(b.left, box.height() - 22 - 33, 120, 33);
            EXPECT_EQ(b.button->geometry(), place) << b.picture;
            // The button pictures are expected over white, not over the window's grey.
            EXPECT_EQ(firstDifference(part(shown, place),
                                      drawnOver(QSize(120, 33), Qt::white,
                                                loadBundlePicture(QString::fromLatin1(b.picture), scale()),
                                                QRectF(0, 0, 120, 33))),
                      "")
                << b.picture;
            // Every button joins the icon and the label in the areas the stray-pixel scan below
            // skips.
            covered << place;
        }

        // The message is drawn inside its label, from (124, 22), and nothing else is on the window.
        const auto ink = [](QColor c) { return qGray(c.rgb()) < 0xB0; };
        const QRect text = inkBounds(shown, box.Label1->geometry(), ink);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GE(text.left(), 124);
        EXPECT_LE(text.left(), 126);
        EXPECT_GE(text.top(), 22);
        EXPECT_LE(text.top(), 26);
        const int s = scale();
        int stray = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                // Each pixel is mapped to its unit by integer division, so a pixel is skipped when
                // its unit lies in any covered area.
                const QPoint at(x / s, y / s);
                if (std::none_of(covered.begin(), covered.end(),
                                 [&](const QRect& r) { return r.contains(at); }) &&
                    shown.pixelColor(x, y) != windowGrey)
                    ++stray;
            }
        // Every pixel outside the icon, label and buttons must be exactly the window's grey.
        EXPECT_EQ(stray, 0);
    }
}

} // namespace
