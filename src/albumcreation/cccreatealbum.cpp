#include "cccreatealbum.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>

#include "bundlepictures.h"
#include "displayscale.h"
#include "moduleimage.h"

namespace {
// Places in the pane's own coordinates.
const QRect formPlace(0, 45, 634, 469);
const QRect listPlace(20, 77, 594, 352);
const QRect dropPlace(252, 204, 90, 90);
const QRect dropLabelPlace(197, 298, 200, 20);

QRect inside(const QWidget* parent, const QWidget* pane, const QRect& paneRect) {
    return paneRect.translated(-parent->mapTo(pane, QPoint(0, 0)));
}
} // namespace

CCCreateAlbum::CCCreateAlbum(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CCCreateAlbum"));
    setAutoFillBackground(false);

    Canvas1 = new QWidget(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(formPlace);

    Listbox1 = new QTreeWidget(Canvas1);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setGeometry(inside(Canvas1, this, listPlace));
    Listbox1->setColumnCount(2);
    Listbox1->setHeaderHidden(true);
    Listbox1->setRootIsDecorated(false);
    Listbox1->header()->setStretchLastSection(true);

    CanvasDrop = new QWidget(Listbox1);
    CanvasDrop->setObjectName(QStringLiteral("CanvasDrop"));
    CanvasDrop->setGeometry(inside(Listbox1, this, dropPlace));
    CanvasDrop->setCursor(Qt::PointingHandCursor);
    CanvasDrop->installEventFilter(this);

    LabelDropHere = new QLabel(QStringLiteral("Drag Spreads Here"), Listbox1);
    LabelDropHere->setObjectName(QStringLiteral("LabelDropHere"));
    LabelDropHere->setGeometry(inside(Listbox1, this, dropLabelPlace));
    LabelDropHere->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelDropHere->setTextFormat(Qt::PlainText);
}

bool CCCreateAlbum::eventFilter(QObject* watched, QEvent* event) {
    if (watched != CanvasDrop)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Paint) {
        QPainter g(CanvasDrop);
        const int scale = displayScale(CanvasDrop);
        const QImage art = loadBundlePicture(QStringLiteral("dropspreadhere"), scale);
        if (!art.isNull())
            g.drawImage(QRectF(QPointF(0, 0), QSizeF(art.size()) / scale), art);
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        emit CanvasDrop_MouseDown();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CCCreateAlbum::loadthestuff(const QString&) {
    // The pane has no template picker yet: there is nothing to fill.
}

void CCCreateAlbum::addFilesToListBox(const QStringList& paths) {
    const QMimeDatabase types;
    for (const QString& path : paths) {
        if (types.mimeTypeForFile(path).name() != QLatin1String("image/jpeg"))
            continue;
        auto* row = new QTreeWidgetItem(Listbox1);
        row->setText(0, QFileInfo(path).fileName());
        row->setText(1, QString::number(ModuleImage::imagefileWidth(nullptr, path)) + QStringLiteral(" x ") +
                            QString::number(ModuleImage::imagefileHeight(nullptr, path)));
        row->setData(0, pathRole, path);
    }
    if (Listbox1->topLevelItemCount() > 0) {
        CanvasDrop->hide();
        LabelDropHere->hide();
    }
}
