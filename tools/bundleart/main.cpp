// Draws every bundle picture of the application and writes it as a PNG file named after the
// picture. Each piece of art is drawn in logical units and rendered at the pixel scale its users
// need: 1 for a picture, 2 for its "x2" partner, and 2 for a single picture that a picture button
// stretches to its face at either display scale.
#include <cstdio>
#include <functional>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

using Art = std::function<void(QPainter&, QSizeF)>;

// Shared fill for the logo tile, the desert sun, the warning triangle, the notification bubble and
// the reorder marker, so changing it recolours all of them at once.
const QColor brand(0xFF, 0xCC, 0x00);
// Caption colour of the grey faces only; the brand face passes its own darker caption colour.
const QColor ink(0x33, 0x33, 0x33);
// Opaque background that toolIcon and installerIcon paint over their whole face before drawing on
// it.
const QColor windowGrey(0xEA, 0xEA, 0xEA);

// Sizes here are in logical units: write() scales the painter, so a 13-unit caption becomes 26
// image pixels in a scale-2 picture.
QFont uiFont(qreal pixelSize, bool bold) {
    // The program draws its texts in Liberation Sans, which has the widths the layouts were made for.
    QFont font(QStringLiteral("Liberation Sans"));
    // setPixelSize takes an int, so fractional sizes are rounded, for example 12.6 becomes 13.
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    return font;
}

// Leaves the font and pen set on the painter, so anything drawn after this call inherits them;
// captions are bold unless the caller passes false.
void centredText(QPainter& p, const QRectF& box, const QString& text, const QColor& colour, qreal size,
                 bool bold = true) {
    p.setFont(uiFont(size, bold));
    p.setPen(colour);
    // Centres the text both ways in the box, and TextSingleLine treats any line break in the
    // caption as a space.
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

/// A light grey push-button face that covers the whole picture, so that it looks the same on
/// every window colour.
Art greyFace(const QString& caption) {
    // The caption is captured by value, so the returned art stays valid after the argument string
    // is gone.
    return [caption](QPainter& p, QSizeF size) {
        const QRectF face(QPointF(0, 0), size);
        // The gradient is set in logical units, so it runs from the top edge to the bottom edge at
        // either scale.
        QLinearGradient shade(0, 0, 0, size.height());
        shade.setColorAt(0, QColor(0xF7, 0xF7, 0xF7));
        shade.setColorAt(1, QColor(0xD6, 0xD6, 0xD6));
        p.fillRect(face, shade);
        p.setPen(QPen(QColor(0x9C, 0x9C, 0x9C), 1));
        p.setBrush(Qt::NoBrush);
        // The half-unit inset centres the 1-unit pen on the outermost pixel row, so at scale 1 the
        // border is one full pixel inside the image rather than half a pixel cut off at each edge.
        p.drawRect(face.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0xB0), 1));
        // A translucent white highlight one unit below the top border; ending 1.5 units from each
        // side keeps it inside the border.
        p.drawLine(QPointF(1.5, 1.5), QPointF(size.width() - 1.5, 1.5));
        centredText(p, face, caption, ink, 13);
    };
}

// Built the same way as greyFace, with its own gradient, border and caption colours and no
// highlight line.
Art brandFace(const QString& caption) {
    return [caption](QPainter& p, QSizeF size) {
        const QRectF face(QPointF(0, 0), size);
        QLinearGradient shade(0, 0, 0, size.height());
        shade.setColorAt(0, QColor(0xFF, 0xD9, 0x3D));
        shade.setColorAt(1, QColor(0xF2, 0xBB, 0x00));
        p.fillRect(face, shade);
        p.setPen(QPen(QColor(0xC2, 0x95, 0x00), 1));
        p.drawRect(face.adjusted(0.5, 0.5, -0.5, -0.5));
        centredText(p, face, caption, QColor(0x23, 0x23, 0x23), 13);
    };
}

// Draws a rounded tile in the brand colour filling the box, with a V-shaped stroke in the mark
// colour on top.
void logoMark(QPainter& p, const QRectF& box, const QColor& mark) {
    p.setPen(Qt::NoPen);
    p.setBrush(brand);
    // The corner radius follows only the box width, for example 0.22 × 60 = 13.2 for a 60-unit
    // tile.
    const qreal radius = box.width() * 0.22;
    p.drawRoundedRect(box, radius, radius);
    // An open book seen from above: the album the program proofs.
    const qreal w = box.width(), h = box.height();
    // Three points form the V, from 18% across and 30% down, to the bottom centre at 74% down, and
    // back up to 82% across; for a 60-unit box at (2,2) that is (12.8,20), (32,46.4), (51.2,20).
    QPainterPath pages;
    pages.moveTo(box.left() + w * 0.18, box.top() + h * 0.30);
    pages.lineTo(box.left() + w * 0.50, box.top() + h * 0.74);
    pages.lineTo(box.left() + w * 0.82, box.top() + h * 0.30);
    // The stroke is 12% of the width (7.2 for 60 units), and round caps and joins keep its ends
    // and bend soft.
    p.setPen(QPen(mark, w * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(pages);
}

/// Small tool icons sit on the window's grey and cover their whole face.
Art toolIcon(const std::function<void(QPainter&, QSizeF)>& glyph) {
    // The glyph is captured by value, so the art can be stored in an Entry and called later.
    return [glyph](QPainter& p, QSizeF size) {
        p.fillRect(QRectF(QPointF(0, 0), size), windowGrey);
        glyph(p, size);
    };
}

// Horizontal positions are offsets from the centre line cx, vertical ones are measured from the
// top, and only the bottom follows the height; for 24×21 the can ends at y 18.5 and the slats run
// from y 9 to 16.
void trashGlyph(QPainter& p, QSizeF s) {
    const QColor c(0x55, 0x55, 0x55);
    p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal cx = s.width() / 2;
    // The lid is 14 units wide at y 5, with a 5-unit handle two units above it.
    p.drawLine(QPointF(cx - 7, 5), QPointF(cx + 7, 5));
    p.drawLine(QPointF(cx - 2.5, 3), QPointF(cx + 2.5, 3));
    QPainterPath can;
    // The can tapers from 11 units wide at the top to 9 at the bottom.
    can.moveTo(cx - 5.5, 6.5);
    can.lineTo(cx - 4.5, s.height() - 2.5);
    can.lineTo(cx + 4.5, s.height() - 2.5);
    can.lineTo(cx + 5.5, 6.5);
    p.drawPath(can);
    for (qreal x : {-2.0, 0.0, 2.0})
        p.drawLine(QPointF(cx + x, 9), QPointF(cx + x, s.height() - 5));
}

void pencilGlyph(QPainter& p, QSizeF s) {
    const QColor c(0x55, 0x55, 0x55);
    // save() and restore() keep the centring and rotation local, so the painter returns to the
    // plain scale set by write().
    p.save();
    p.translate(s.width() / 2, s.height() / 2);
    // In Qt's y-down coordinates a rotation of −45 degrees turns the +x axis to point up and to
    // the right, so the pencil's tip faces the top-right corner.
    p.rotate(-45);
    p.setPen(QPen(c, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath pencil;
    // The body runs from x −8 to 5 with a pointed tip at 9, five units thick, all around the
    // rotated centre.
    pencil.moveTo(-8, -2.5);
    pencil.lineTo(5, -2.5);
    pencil.lineTo(9, 0);
    pencil.lineTo(5, 2.5);
    pencil.lineTo(-8, 2.5);
    pencil.closeSubpath();
    p.drawPath(pencil);
    // A cross line three units from the back end marks the band behind the body.
    p.drawLine(QPointF(-5, -2.5), QPointF(-5, 2.5));
    p.restore();
}

void envelopeGlyph(QPainter& p, QSizeF s) {
    const QColor c(0x55, 0x55, 0x55);
    p.setPen(QPen(c, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A 16×11 body centred on the face; for 24×21 it spans (4,5) to (20,16).
    const QRectF body(s.width() / 2 - 8, s.height() / 2 - 5.5, 16, 11);
    p.drawRect(body);
    // The flap runs from both top corners to a point one unit below the body's centre, y 11.5 for
    // a 24×21 face.
    p.drawPolyline(
        QPolygonF({body.topLeft(), QPointF(body.center().x(), body.center().y() + 1), body.topRight()}));
}

/// The round spread tools: "+" adds a spread, "−" deletes one, the arrows replace them all.
void roundTool(QPainter& p, QSizeF s, const std::function<void(QPainter&, QRectF)>& mark) {
    // The half-unit inset keeps the anti-aliased edge of the disc inside the picture.
    const QRectF disc = QRectF(QPointF(0, 0), s).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x66, 0x66, 0x66));
    p.drawEllipse(disc);
    // The pen is set here for the mark callbacks, which draw with whatever pen is current; its
    // width is one eighth of the face, 1.5 units for a 12-unit tool.
    p.setPen(QPen(Qt::white, s.width() / 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    mark(p, disc);
}

void plusMark(QPainter& p, QRectF d) {
    // Each arm reaches 27% of the disc width from the centre, about 2.97 units for an 11-unit
    // disc.
    const qreal a = d.width() * 0.27;
    p.drawLine(QPointF(d.center().x() - a, d.center().y()), QPointF(d.center().x() + a, d.center().y()));
    p.drawLine(QPointF(d.center().x(), d.center().y() - a), QPointF(d.center().x(), d.center().y() + a));
}

void minusMark(QPainter& p, QRectF d) {
    const qreal a = d.width() * 0.27;
    p.drawLine(QPointF(d.center().x() - a, d.center().y()), QPointF(d.center().x() + a, d.center().y()));
}

void cycleMark(QPainter& p, QRectF d) {
    // The ring is the middle half of the disc, a quarter of its size in from each side.
    const QRectF ring =
        d.adjusted(d.width() * 0.25, d.height() * 0.25, -d.width() * 0.25, -d.height() * 0.25);
    // Angles are in sixteenths of a degree: the arc starts at 60° and sweeps 270° anticlockwise,
    // leaving a 90° gap at the top right between 330° and 60°.
    p.drawArc(ring, 60 * 16, 270 * 16);
    // This point is the arc's start at 60°: x is the centre plus half the radius, and y is the top
    // plus 0.134 of the radius, which is 0.067 of the height, rounded to 0.07 here.
    const QPointF tip(ring.center().x() + ring.width() / 2 * 0.5, ring.top() + ring.height() * 0.07);
    // Two short strokes from the tip form the arrowhead at the open end of the arc.
    p.drawLine(tip, tip + QPointF(-ring.width() * 0.35, -ring.height() * 0.05));
    p.drawLine(tip, tip + QPointF(-ring.width() * 0.05, ring.height() * 0.33));
}

void arrowDown(QPainter& p, QSizeF s, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The triangle fills the full width at the top and comes to a point at the bottom centre,
    // (4.5,6) for a 9×6 picture.
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(s.width(), 0), QPointF(s.width() / 2, s.height())}));
}

void approveTick(QPainter& p, QSizeF s) {
    // The stroke is 14% of the width, 2.1 units for the 15-unit picture, and the three points
    // scale with the size.
    p.setPen(QPen(QColor(0x2E, 0x9E, 0x44), s.width() * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(
        QPolygonF({QPointF(s.width() * 0.22, s.height() * 0.52), QPointF(s.width() * 0.43, s.height() * 0.72),
                   QPointF(s.width() * 0.80, s.height() * 0.28)}));
}

// Apart from the backdrop and clip, every coordinate is fixed for the 525×243 entry, so the scene
// only fits that size.
void desertScene(QPainter& p, QSizeF s) {
    const QRectF all(QPointF(0, 0), s);
    QLinearGradient sky(0, 0, 0, s.height());
    sky.setColorAt(0, QColor(0xFA, 0xF3, 0xE4));
    sky.setColorAt(1, QColor(0xF6, 0xDC, 0xAE));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(all, 12, 12);
    // The clip is set after the backdrop is painted, so the dunes' square bottom corners are cut
    // to the same 12-unit rounded outline.
    p.setClipPath([&] {
        QPainterPath clip;
        clip.addRoundedRect(all, 12, 12);
        return clip;
    }());
    p.setBrush(brand);
    // The sun is a 32-unit circle at (410,70); NoPen is still in effect, so it has no outline.
    p.drawEllipse(QPointF(410, 70), 32, 32);
    QPainterPath back;
    back.moveTo(0, 170);
    back.cubicTo(120, 120, 220, 150, 320, 165);
    back.cubicTo(400, 178, 470, 140, 525, 150);
    // Both dunes drop to the fixed bottom edge at y 243 and close back to their start when filled.
    back.lineTo(525, 243);
    back.lineTo(0, 243);
    p.setBrush(QColor(0xEA, 0xBD, 0x73));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(0, 210);
    front.cubicTo(150, 175, 300, 230, 525, 195);
    front.lineTo(525, 243);
    front.lineTo(0, 243);
    p.setBrush(QColor(0xD9, 0x9A, 0x4E));
    p.drawPath(front);
    // A cactus on the left dune.
    p.setPen(QPen(QColor(0x5E, 0x8C, 0x4A), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(110, 195), QPointF(110, 120));
    p.setPen(QPen(QColor(0x5E, 0x8C, 0x4A), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The left arm leaves the trunk at y 165 and bends up at x 92; the right arm leaves at y 155
    // and bends up at x 128.
    p.drawPolyline(QPolygonF({QPointF(110, 165), QPointF(92, 165), QPointF(92, 140)}));
    p.drawPolyline(QPolygonF({QPointF(110, 155), QPointF(128, 155), QPointF(128, 132)}));
}

void dropHere(QPainter& p, QSizeF s) {
    // The 2-unit inset keeps the 2-unit dashed outline wholly inside the picture.
    const QRectF box = QRectF(QPointF(0, 0), s).adjusted(2, 2, -2, -2);
    QPen dashes(QColor(0x9A, 0x9A, 0x9A), 2, Qt::DashLine, Qt::RoundCap);
    p.setPen(dashes);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 10, 10);
    // A photo with mountains, and an arrow dropping onto it.
    const QRectF photo(s.width() * 0.28, s.height() * 0.45, s.width() * 0.44, s.height() * 0.32);
    p.setPen(QPen(QColor(0x88, 0x88, 0x88), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRect(photo);
    // The mountain line starts and ends three units inside the photo's bottom corners, with peaks
    // at 40% and 75% of its width.
    p.drawPolyline(
        QPolygonF({QPointF(photo.left() + 3, photo.bottom() - 3),
                   QPointF(photo.left() + photo.width() * 0.4, photo.top() + photo.height() * 0.4),
                   QPointF(photo.left() + photo.width() * 0.6, photo.top() + photo.height() * 0.7),
                   QPointF(photo.left() + photo.width() * 0.75, photo.top() + photo.height() * 0.5),
                   QPointF(photo.right() - 3, photo.bottom() - 3)}));
    const qreal cx = s.width() / 2;
    // The shaft runs from 14% to 36% of the height (12.6 to 32.4 for 90 units), and the
    // arrowhead's point sits just below it at 37%.
    p.drawLine(QPointF(cx, s.height() * 0.14), QPointF(cx, s.height() * 0.36));
    p.drawPolyline(QPolygonF({QPointF(cx - 6, s.height() * 0.29), QPointF(cx, s.height() * 0.37),
                              QPointF(cx + 6, s.height() * 0.29)}));
}

void errorWarning(QPainter& p, QSizeF s) {
    QPainterPath triangle;
    // The outline follows the size, but the stem at y 22–40 and the dot at y 50 are fixed for the
    // 64×64 entry.
    triangle.moveTo(s.width() / 2, 5);
    triangle.lineTo(s.width() - 3, s.height() - 6);
    triangle.lineTo(3, s.height() - 6);
    triangle.closeSubpath();
    // A 4-unit pen with round joins softens the corners while the brush fills the inside.
    p.setPen(QPen(QColor(0xE0, 0x9A, 0x00), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(brand);
    p.drawPath(triangle);
    // With a 6-unit round-capped pen, drawPoint gives a dot 6 units across.
    p.setPen(QPen(QColor(0x23, 0x23, 0x23), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s.width() / 2, 22), QPointF(s.width() / 2, 40));
    p.drawPoint(QPointF(s.width() / 2, 50));
}

void installerIcon(QPainter& p, QSizeF s) {
    p.fillRect(QRectF(QPointF(0, 0), s), windowGrey);
    // The box spans 20% to 80% of the width and 45% to 87% of the height; for 66×61 that is
    // (13.2,27.45), 39.6 × 25.62.
    const QRectF box(s.width() * 0.2, s.height() * 0.45, s.width() * 0.6, s.height() * 0.42);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xD6, 0xD6, 0xD6));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(QPen(QColor(0xC2, 0x95, 0x00), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal cx = s.width() / 2;
    // The arrow runs from 8% to 60% of the height and is drawn after the box, so it overlaps the
    // box's top edge and lies on it.
    p.drawLine(QPointF(cx, s.height() * 0.08), QPointF(cx, s.height() * 0.6));
    p.drawPolyline(QPolygonF({QPointF(cx - 10, s.height() * 0.45), QPointF(cx, s.height() * 0.6),
                              QPointF(cx + 10, s.height() * 0.45)}));
}

/// Tab art is transparent: the tab paints its state's colour behind it.
Art tabArt(const QString& caption, const QColor& colour, bool newAlbum) {
    // Everything is captured by value, so the art outlives the arguments.
    return [=](QPainter& p, QSizeF s) {
        const qreal cx = s.width() / 2;
        p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The new-album square and the 2×2 grid of 8-unit squares with 2-unit gaps both span cx−9
        // to cx+9 from y 12, so both kinds of tab line up.
        if (newAlbum) {
            p.drawRoundedRect(QRectF(cx - 9, 12, 18, 18), 3, 3);
            p.drawLine(QPointF(cx - 4.5, 21), QPointF(cx + 4.5, 21));
            p.drawLine(QPointF(cx, 16.5), QPointF(cx, 25.5));
        } else {
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 2; ++column)
                    p.drawRect(QRectF(cx - 9 + column * 10, 12 + row * 10, 8, 8));
        }
        // The caption sits in a 14-unit band from y 36 and is bold, since bold defaults to true.
        centredText(p, QRectF(0, 36, s.width(), 14), caption, colour, 11);
    };
}

void notificationBubble(QPainter& p, QSizeF s) {
    QPainterPath bubble;
    // The body takes the top 73% of the height (10.95 units for 15), inset half a unit; the tail
    // runs from 22% to 52% of the width and down to half a unit above the bottom.
    bubble.addRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() * 0.73), 3, 3);
    QPainterPath tail;
    tail.moveTo(s.width() * 0.22, s.height() * 0.6);
    tail.lineTo(s.width() * 0.22, s.height() - 0.5);
    tail.lineTo(s.width() * 0.52, s.height() * 0.6);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(brand);
    // Uniting the shapes gives one outline, so their overlap is filled only once.
    p.drawPath(bubble.united(tail));
}

void replaceMarker(QPainter& p, QSizeF s) {
    // The ring takes the middle 64% of the picture.
    const QRectF ring(s.width() * 0.18, s.height() * 0.18, s.width() * 0.64, s.height() * 0.64);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Two 140° arcs, 20°–160° and 200°–340°, leave gaps on the left and right; each arrowhead is
    // drawn near the end of one arc.
    p.drawArc(ring, 20 * 16, 140 * 16);
    p.drawArc(ring, 200 * 16, 140 * 16);
    const QPointF top(ring.left() + ring.width() * 0.08, ring.top() + ring.height() * 0.3);
    p.drawPolyline(QPolygonF({top + QPointF(-5, -5), top, top + QPointF(5, -3)}));
    const QPointF bottom(ring.right() - ring.width() * 0.08, ring.bottom() - ring.height() * 0.3);
    p.drawPolyline(QPolygonF({bottom + QPointF(5, 5), bottom, bottom + QPointF(-5, 3)}));
}

void reorderMarker(QPainter& p, QSizeF s) {
    p.setPen(Qt::NoPen);
    p.setBrush(brand);
    // A 3-unit bar from y 4 to four units above the bottom (4 to 100 for a height of 104), with
    // 6-unit triangles spanning the full width at each end.
    p.drawRect(QRectF(s.width() / 2 - 1.5, 4, 3, s.height() - 8));
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(s.width(), 0), QPointF(s.width() / 2, 6)}));
    p.drawPolygon(QPolygonF(
        {QPointF(0, s.height()), QPointF(s.width(), s.height()), QPointF(s.width() / 2, s.height() - 6)}));
}

void dravkoBadge(QPainter& p, QSizeF s) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x23, 0x23, 0x23, 0xE0));
    // A radius of half the height (9 for 18 units) makes both ends fully round.
    p.drawRoundedRect(QRectF(QPointF(0, 0), s), s.height() / 2, s.height() / 2);
    centredText(p, QRectF(QPointF(0, 0), s), QStringLiteral("Dravko"), Qt::white, 11);
}

void viewOnline(QPainter& p, QSizeF s) {
    p.fillRect(QRectF(QPointF(0, 0), s), QColor(0x33, 0x33, 0x33));
    // The 22-unit logo tile at y 4 is centred in the 30-unit height.
    logoMark(p, QRectF(8, 4, 22, 22), QColor(0x23, 0x23, 0x23));
    p.setFont(uiFont(13, true));
    p.setPen(Qt::white);
    // The text starts at x 38, eight units right of the tile, and its box stops six units short of
    // the right edge.
    p.drawText(QRectF(38, 0, s.width() - 44, s.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("View Online"));
}

// One picture to write; its art is called again for every file made from it.
struct Entry {
    const char* name; // the picture's name; the file is this name plus ".png"
    QSize size;       // logical size
    bool partner;     // also write "<name>x2" at twice the pixels
    int scale;        // pixel scale of the picture itself
    // Called with the logical size and draws in logical units, whatever the pixel scale.
    Art art;
};

// Renders the art at size × scale pixels, for example 120×33 at scale 2 gives 240×66, and returns
// false after printing the path if saving fails.
bool write(const QString& folder, const QString& name, const QSize& size, int scale, const Art& art) {
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    // The transparent start matters for art that leaves areas unpainted, such as the tabs, the
    // arrows and the markers.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Scaling here lets every art function work in logical units.
    p.scale(scale, scale);
    art(p, QSizeF(size));
    // Painting must be finished before the image is saved.
    p.end();
    // QImage::save picks the PNG format from the ".png" suffix.
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Text drawing needs the application object, so it must exist before any picture is painted.
    QGuiApplication app(argc, argv);
    // Exit status 2 is for wrong usage and 1 for a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: bundleart OUTPUT-FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Its result is not checked; if the folder cannot be made, the first write() fails instead.
    QDir().mkpath(folder);

    const QColor tabLight(0xDD, 0xDD, 0xDD);
    const QColor tabDark(0x23, 0x23, 0x23);
    // Written in list order; every entry with a partner uses scale 1, so its pair is a scale-1
    // picture and an "x2" picture at twice the pixels.
    const std::vector<Entry> entries = {
        {"albumnavdelete", {24, 21}, true, 1, toolIcon(trashGlyph)},
        {"albumnavedit", {24, 21}, false, 2, toolIcon(pencilGlyph)},
        {"albumnavemail", {24, 21}, false, 2, toolIcon(envelopeGlyph)},
        {"approvespread", {15, 15}, false, 2, approveTick},
        {"desertscene", {525, 243}, false, 1, desertScene},
        {"dravkoicon", {58, 18}, false, 1, dravkoBadge},
        {"dropdowndark",
         {9, 6},
         true,
         1,
         [](QPainter& p, QSizeF s) { arrowDown(p, s, QColor(0xDD, 0xDD, 0xDD)); }},
        {"dropdownlight",
         {9, 6},
         true,
         1,
         [](QPainter& p, QSizeF s) { arrowDown(p, s, QColor(0x55, 0x55, 0x55)); }},
        {"dropspreadhere", {90, 90}, true, 1, dropHere},
        {"errorwarning", {64, 64}, false, 1, errorWarning},
        {"greycancel", {120, 33}, true, 1, greyFace(QStringLiteral("Cancel"))},
        {"greylaunch", {120, 33}, false, 2, greyFace(QStringLiteral("Launch Installer"))},
        {"greyno", {120, 33}, true, 1, greyFace(QStringLiteral("No"))},
        {"greyok", {120, 33}, true, 1, greyFace(QStringLiteral("OK"))},
        {"greysend", {88, 33}, true, 1, greyFace(QStringLiteral("Send"))},
        {"greysendemail", {120, 33}, false, 2, greyFace(QStringLiteral("Send Email"))},
        {"greyupdate", {120, 33}, true, 1, greyFace(QStringLiteral("Update"))},
        {"greyyes", {120, 33}, true, 1, greyFace(QStringLiteral("Yes"))},
        {"launchinstaller1", {66, 61}, false, 2, installerIcon},
        {"navalbums", {66, 60}, false, 1, tabArt(QStringLiteral("Albums"), tabLight, false)},
        {"navdarkalbums", {66, 60}, false, 1, tabArt(QStringLiteral("Albums"), tabDark, false)},
        {"navdarknewalbum", {84, 60}, false, 1, tabArt(QStringLiteral("New Album"), tabDark, true)},
        {"navnewalbum", {84, 60}, false, 1, tabArt(QStringLiteral("New Album"), tabLight, true)},
        {"notification", {16, 15}, false, 2, notificationBubble},
        {"replacespread", {40, 40}, false, 1, replaceMarker},
        // The add buttons show "spreadnavdelete" and the delete buttons "spreadnavadd".
        {"spreadnavadd", {12, 12}, true, 1, toolIcon([](QPainter& p, QSizeF s) {
             roundTool(p, s, minusMark);
         })},
        {"spreadnavdelete", {12, 12}, true, 1, toolIcon([](QPainter& p, QSizeF s) {
             roundTool(p, s, plusMark);
         })},
        {"spreadnavreplaceall", {12, 12}, true, 1, toolIcon([](QPainter& p, QSizeF s) {
             roundTool(p, s, cycleMark);
         })},
        {"spreadreorder", {10, 104}, false, 1, reorderMarker},
        {"Velbo64",
         {64, 64},
         false,
         1,
         [](QPainter& p, QSizeF s) {
             // Insetting the tile two units on each side gives a 60-unit tile at (2,2) in the
             // 64-unit picture.
             logoMark(p, QRectF(QPointF(2, 2), s - QSizeF(4, 4)), QColor(0x23, 0x23, 0x23));
         }},
        {"velbologo", {185, 30}, true, 1, viewOnline},
        {"velboitbutton", {140, 33}, true, 1, brandFace(QStringLiteral("Create Album"))},
    };

    // Counts the partner files too; the list as shown has 32 entries and 15 partners, so a full
    // run writes 47 files.
    int written = 0;
    for (const Entry& entry : entries) {
        // The names are plain ASCII literals, so Latin-1 decoding keeps them as written.
        const QString name = QString::fromLatin1(entry.name);
        // Stops at the first failure, leaving the files already written in place.
        if (!write(folder, name, entry.size, entry.scale, entry.art))
            return 1;
        ++written;
        if (entry.partner) {
            // A partner is always rendered at scale 2, whatever the entry's own scale.
            if (!write(folder, name + QStringLiteral("x2"), entry.size, 2, entry.art))
                return 1;
            ++written;
        }
    }
    // Only reached when every picture was written.
    std::printf("%d pictures written to %s\n", written, qPrintable(folder));
    return 0;
}
