// The album and spread commands that open other windows, the album-creation pane's outcome, the
// update checks and closing.
#include <QAction>
#include <QCloseEvent>

#include <utility>

#include "cccreatealbum.h"
#include "dialogopeners.h"
#include "mainmenubar.h"
#include "qzbutton.h"
#include "softwareupdate.h"
#include "system.h"
#include "threaddownloadupdate.h"
#include "windowemailclient.h"
#include "windowmain.h"
#include "windowsettings.h"

void WindowMain::connectCommandHandlers() {
    connect(CCCreateAlbum1, &CCCreateAlbum::cancelled, this, &WindowMain::CCCreateAlbum1_cancelled);
    connect(CCCreateAlbum1, &CCCreateAlbum::created, this, &WindowMain::CCCreateAlbum1_created);
    connect(CCCreateAlbum1, &CCCreateAlbum::lockChanged, this, &WindowMain::CCCreateAlbum1_lockChanged);
    connect(CCCreateAlbum1, &CCCreateAlbum::CanvasDrop_MouseDown, this, &WindowMain::MenuActionImport);
    connect(QzButtonEditAlbum, &QzButton::action, this, &WindowMain::QzButtonEditAlbum_action);
    connect(QzButtonAddSpread, &QzButton::action, this, &WindowMain::QzButtonAddSpread_action);
    connect(QzButtonreplaceall, &QzButton::action, this, &WindowMain::QzButtonreplaceall_action);
    connect(QzButtonEmailClient, &QzButton::action, this, &WindowMain::QzButtonEmailClient_action);
    connect(&TimerDelaySoftwareUpdate, &Timer::Action, this, &WindowMain::TimerDelaySoftwareUpdate_Action);
    connect(MainMenuBar::instance()->item(QStringLiteral("HelpSoftwareUpdate")), &QAction::triggered, this,
            &WindowMain::_HelpSoftwareUpdate_Action);
}

void WindowMain::QzButtonEmailClient_action() {
    WindowEmailClient::openFrom(this);
}

void WindowMain::openSignIn() {
    WindowSettings::open(this);
}

void WindowMain::QzButtonEditAlbum_action() {
    // The album on show is about to go: a dialog opened on it would have nothing to update.
    if (m_albumDeletionUnderWay) {
        beep();
        return;
    }
    DialogOpeners::openEditAlbumDetails(*this);
}

void WindowMain::QzButtonAddSpread_action() {
    // A spread added while the album loads or another change waits would land among cells that
    // are still moving.
    if (currentAlbum && !currentAlbum->AOrvaneAlbum && (Loading() || spreadsChanging())) {
        beep();
        return;
    }
    DialogOpeners::openAddSpread(*this);
}

void WindowMain::QzButtonreplaceall_action() {
    // Its list of the album's spreads would be read before the change that waits has ended.
    DialogOpeners::openReplaceAllSpreads(*this);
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

QList<FormClient*> WindowMain::requestClients() {
    return {&SocketVelboAuth,          &SocketVelboGetAlbums,          &SocketVelboDeleteAlbum,
            &SocketVelboApproveSpread, &SocketVelboMakeAlbumAvailable, &SocketVelboGetComments,
            &SocketVelboAddComment,    &SocketVelboAddSpread,          &SocketVelboReplaceSpread,
            &SocketVelboDeleteSpread,  &SocketVelboUserName,           &SocketVelboApproveAlbum,
            &SocketVelboGetSpreads};
}

void WindowMain::abandonRequests() {
    closingDown = true;
    for (FormClient* client : requestClients())
        client->close();
    ThreadLoadAlbum.kill();
    TimerLoadAlbum.setMode(Timer::Mode::Off);
}

void WindowMain::closeEvent(QCloseEvent* event) {
    // A close during a dialog's run never comes here: DialogRun's hold answers it with the beep.
    // A close while one of our handlers waits for the service abandons what they wait for, and
    // comes back once they have returned: the update offer must not run inside that wait, nor the
    // window go from under it.
    if (m_deletion.waiting()) {
        m_closePending = true;
        m_deletion.whenIdle = [this] {
            if (std::exchange(m_closePending, false))
                close();
        };
        abandonRequests();
        event->ignore();
        return;
    }
    if (Event_CancelClose(false)) {
        closingDown = false;
        event->ignore();
        return;
    }
    WindowMainBase::closeEvent(event);
}
