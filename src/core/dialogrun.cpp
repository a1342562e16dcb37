#include "dialogrun.h"

#include <QApplication>
#include <QWidget>

#include "system.h"
#include "windowmainbase.h"

namespace {
/// While a run is under way, the main window answers the user with the beep: a click or a key in
/// it, a drop on it, and a close of it would otherwise reach album and spread commands (or take the
/// run's album away) under the run. Its own timers and the run's requests go on.
class MainWindowHold final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !qobject_cast<WindowMainBase*>(widget->window()))
            return false;
        switch (event->type()) {
        case QEvent::Close:
            if (widget != widget->window())
                return false;
            event->ignore();
            beep();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Drop:
            beep();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }
};

MainWindowHold& hold() {
    static MainWindowHold instance;
    return instance;
}
} // namespace

int& DialogRun::count() {
    static int runs = 0;
    return runs;
}

bool DialogRun::busy() {
    return count() > 0;
}

DialogRun& DialogRun::notifier() {
    static DialogRun instance;
    return instance;
}

DialogRun::Scope::Scope() {
    if (++count() != 1)
        return;
    if (qApp)
        qApp->installEventFilter(&hold());
    emit notifier().busyChanged(true);
}

DialogRun::Scope::~Scope() {
    if (--count() != 0)
        return;
    if (qApp)
        qApp->removeEventFilter(&hold());
    emit notifier().busyChanged(false);
}
