#include "lockededges.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace {
constexpr char keeperName[] = "LockedEdgesKeeper";
constexpr char edgesProperty[] = "lockedEdges";

/// Watches one parent and moves its locked children by what the parent grew or shrank.
class EdgeKeeper final : public QObject {
public:
    explicit EdgeKeeper(QWidget* parent) : QObject(parent), m_parent(parent), m_size(parent->size()) {
        setObjectName(QLatin1String(keeperName));
        parent->installEventFilter(this);
    }

    void add(QWidget* control, Edges edges) {
        for (Locked& each : m_controls) {
            if (each.control == control) {
                each.edges = edges;
                each.wanted = each.applied = control->geometry();
                return;
            }
        }
        m_controls.append({control, edges, control->geometry(), control->geometry()});
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_parent && event->type() == QEvent::Resize)
            follow();
        return false;
    }

private:
    struct Locked {
        QPointer<QWidget> control;
        Edges edges;
        QRect wanted;  ///< the place before the platform bounded its size
        QRect applied; ///< the place last given, to notice a move by code
    };

    void follow() {
        const QSize now = m_parent->size();
        const int dw = now.width() - m_size.width();
        const int dh = now.height() - m_size.height();
        m_size = now;
        if (dw == 0 && dh == 0)
            return;
        for (Locked& each : m_controls) {
            if (!each.control)
                continue;
            // Moved or sized by code since: its new place is where the distances count from.
            if (each.control->geometry() != each.applied)
                each.wanted = each.control->geometry();
            QRect& r = each.wanted;
            if (each.edges.testFlag(Edge::Right)) {
                if (each.edges.testFlag(Edge::Left))
                    r.setWidth(r.width() + dw);
                else
                    r.translate(dw, 0);
            }
            if (each.edges.testFlag(Edge::Bottom)) {
                if (each.edges.testFlag(Edge::Top))
                    r.setHeight(r.height() + dh);
                else
                    r.translate(0, dh);
            }
            each.control->setGeometry(r);
            each.applied = each.control->geometry();
        }
    }

    QWidget* m_parent;
    QSize m_size;
    QList<Locked> m_controls;
};
} // namespace

void lockEdges(QWidget* control, Edges edges) {
    QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return;
    control->setProperty(edgesProperty, int(edges));
    // Only this file makes children of that name, so the cast is safe.
    auto* keeper = static_cast<EdgeKeeper*>(
        parent->findChild<QObject*>(QLatin1String(keeperName), Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new EdgeKeeper(parent);
    keeper->add(control, edges);
}

Edges lockedEdges(const QWidget* control) {
    return control ? Edges(control->property(edgesProperty).toInt()) : Edges();
}
