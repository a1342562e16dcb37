#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

/// The owner-drawn push button of every window. It keeps one ready picture per visual state
/// ("up", "hover", "down"), paints the current one over its background colour, follows the mouse,
/// and raises `action` when a click is released over it.
///
/// `ButtonType` selects what the state pictures show: 1 the icon itself (every button of the
/// program), 2 the icon stretched over the state's colour, 3 a framed grey face with `Caption`.
class QzButton : public QWidget {
    Q_OBJECT
public:
    explicit QzButton(QWidget* parent = nullptr);

    int ButtonType = 0;
    bool excemptFromBGColorChange = false;
    bool pressed = false;
    /// A click toggles between "down" and "up", and the button stays down between clicks.
    bool sticky = false;
    /// The icon at display scale 1 and at display scale 2. A change shows at the next rendering.
    QImage iconPicture;
    QImage iconPicturex2;

    QColor BGColorForStupidWindoze() const { return mBGColorForStupidWindoze; }
    void setBGColorForStupidWindoze(const QColor& colour);
    QString Caption() const { return mCaption; }
    void setCaption(const QString& caption);
    QColor iconBGColorDown() const { return miconBGColorDown; }
    void setIconBGColorDown(const QColor& colour);
    QColor iconBGColorHover() const { return miconBGColorHover; }
    void setIconBGColorHover(const QColor& colour);
    QColor iconBGColorUp() const { return miconBGColorUp; }
    void setIconBGColorUp(const QColor& colour);
    bool small() const { return msmall; }
    void setSmall(bool small);
    /// "up", "hover" or "down", compared ignoring case; any other word shows the background only.
    QString state() const { return mstate; }
    void setState(const QString& state);

    /// Renders the three state pictures again and repaints at once.
    void forcerefresh();
    /// Gives all three icon background colours the one colour and renders again.
    void setAllIconBG(const QColor& colour);

    /// The rendered state pictures (null until the button has a size, or without an icon).
    QImage BufferedUp() const { return mBufferedUp; }
    QImage BufferedHover() const { return mBufferedHover; }
    QImage BufferedDown() const { return mBufferedDown; }
    int arcSize() const { return marcSize; }

    /// The picture of the down and hover states; a subclass may supply its own.
    virtual QImage DrawDown();
    virtual QImage DrawHover();

signals:
    void action();
    void mouseOver();
    void MouseExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Look {
        QColor outer;
        QColor middle;
        QColor face;
        QColor caption;
        QColor iconBackground;
    };

    void DrawButton(bool clear);
    QImage drawState(const Look& look);
    void drawIconOnColour(QImage& picture, const QColor& colour) const;
    void drawTextFace(QImage& picture, const Look& look) const;
    QImage newPicture() const;
    const QImage& currentIcon() const;
    bool doubleResolution() const;
    bool inside(const QPointF& point) const;
    bool stateIs(const char* word) const;

    QColor mBGColorForStupidWindoze = QColor(0x23, 0x23, 0x23);
    QString mCaption;
    QColor miconBGColorDown = Qt::black;
    QColor miconBGColorHover = Qt::black;
    QColor miconBGColorUp = Qt::black;
    bool msmall = false;
    QString mstate;
    int marcSize = 0;
    QImage mBufferedUp;
    QImage mBufferedHover;
    QImage mBufferedDown;
};
