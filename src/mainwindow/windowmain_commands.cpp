// The album and spread commands that open other windows, the album-creation pane's outcome, the
// update checks and closing.
#include <QAction>
#include <QCloseEvent>

#include <utility>

#include "mainmenubar.h"
#include "qzbutton.h"
#include "softwareupdate.h"
#include "threaddownloadupdate.h"
#include "windowemailclient.h"
#include "windowmain.h"

void WindowMain::connectCommandHandlers() {
    connect(QzButtonEmailClient, &QzButton::action, this, &WindowMain::QzButtonEmailClient_action);
    connect(&TimerDelaySoftwareUpdate, &Timer::Action, this, &WindowMain::TimerDelaySoftwareUpdate_Action);
    connect(MainMenuBar::instance()->item(QStringLiteral("HelpSoftwareUpdate")), &QAction::triggered, this,
            &WindowMain::_HelpSoftwareUpdate_Action);
}

void WindowMain::QzButtonEmailClient_action() {
    WindowEmailClient::openFrom(this);
}

void WindowMain::TimerDelaySoftwareUpdate_Action() {
    SoftwareUpdate::TimerDelaySoftwareUpdate_Action(*this);
}

bool WindowMain::_HelpSoftwareUpdate_Action() {
    return SoftwareUpdate::HelpSoftwareUpdate();
}

bool WindowMain::Event_CancelClose(bool) {
    return SoftwareUpdate::UpdateClose();
}

void WindowMain::closeEvent(QCloseEvent* event) {
    // A close while one of our handlers waits for the service comes back once it has returned:
    // the update offer must not run inside that wait, nor the window go from under it.
    if (m_deletion.waiting()) {
        m_closePending = true;
        m_deletion.whenIdle = [this] {
            if (std::exchange(m_closePending, false))
                close();
        };
        event->ignore();
        return;
    }
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    WindowMainBase::closeEvent(event);
}
