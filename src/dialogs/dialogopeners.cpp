/*
 * Guards the main window's three dialog buttons, then builds each dialog from the current album.
 * albumToActOn checks that there is an album, the busy state when asked, and the Dravko flag.
 * spreadsToActOn adds the check that the spread list came. Each opener then makes a dialog
 * parented to the main window, fills it and shows it without waiting.
 */
#include "dialogopeners.h"

#include "app.h"
#include "qztextfield.h"
#include "replacelistbox.h"
#include "system.h"
#include "windowaddspread.h"
#include "windoweditalbumdetails.h"
#include "windowmainbase.h"
#include "windowreplaceallspreads.h"

namespace {
// The album a dialog is to open on, or null after the beep (no album, or busy when that counts)
// or the Dravko notice.
AlbumPtr albumToActOn(WindowMainBase& wm, bool refuseWhileBusy) {
    // Read once, so every check and the returned album concern the same album.
    const AlbumPtr shown = wm.currentAlbum;
    // Only replace-all passes true for refuseWhileBusy; add-spread and album details open while an
    // album loads.
    if (!shown || (refuseWhileBusy && (wm.Loading() || wm.spreadsChanging()))) {
        beep();
        return nullptr;
    }
    // Checked after the beep, so a missing album never shows the Dravko notice.
    if (shown->AOrvaneAlbum) {
        App::get().AlertDravkoProject();
        return nullptr;
    }
    return shown;
}

// The same for a dialog that works on the album's spreads: an album whose list did not come holds
// none of them here, though the service does, so positions and counts taken from it would be wrong.
AlbumPtr spreadsToActOn(WindowMainBase& wm, bool refuseWhileBusy) {
    const AlbumPtr shown = albumToActOn(wm, refuseWhileBusy);
    if (!shown)
        return nullptr;
    // The failure text becomes part of the message, and no dialog opens until the album is chosen
    // again.
    if (const std::optional<QString> failure = wm.spreadListFailure()) {
        App::get().MsgBoxVelbo(DialogOpeners::spreadsNotLoadedMessage(shown->albumname, *failure), false,
                               true);
        return nullptr;
    }
    return shown;
}
} // namespace

QString DialogOpeners::spreadsNotLoadedMessage(const QString& albumName, const QString& why) {
    return QStringLiteral("The spreads of ") + albumName + QStringLiteral(" could not be loaded: ") + why +
           QStringLiteral(". Please choose the album again before you add or replace spreads.");
}

WindowAddSpread* DialogOpeners::openAddSpread(WindowMainBase& wm) {
    const AlbumPtr shown = spreadsToActOn(wm, false);
    if (!shown)
        return nullptr;
    // As a child of the main window, the dialog is deleted with it; show() returns at once.
    auto* dialog = new WindowAddSpread(&wm);
    // With 3 spreads, mi holds Before spread 1 at 0, Before spread 2 at 1, Before spread 3 at 2
    // and After spread 3 at 3, so each entry's number is an insertion index; with none, only After
    // spread 0 at 0.
    const qsizetype n = shown->spreads.size();
    for (qsizetype k = 1; k <= n; ++k)
        dialog->mi.append({QStringLiteral("Before spread ") + QString::number(k), k - 1});
    dialog->mi.append({QStringLiteral("After spread ") + QString::number(n), n});
    // indexOf gives -1 when the current spread is not in this album, and -1 is also kept when no
    // spread is current; a current spread at index 1 gives Before spread 2, the same text as its
    // entry in mi.
    dialog->currentPositionIndex = wm.currentSpread ? shown->spreads.indexOf(wm.currentSpread) : -1;
    dialog->currentPositionString =
        QStringLiteral("Before spread ") + QString::number(dialog->currentPositionIndex + 1);
    dialog->show();
    return dialog;
}

WindowReplaceAllSpreads* DialogOpeners::openReplaceAllSpreads(WindowMainBase& wm) {
    const AlbumPtr shown = spreadsToActOn(wm, true);
    if (!shown)
        return nullptr;
    auto* dialog = new WindowReplaceAllSpreads(&wm);
    // Each row shows an empty first cell, then "Spread 2" for index 1, then the size as width x
    // height, such as 1200x800.
    for (qsizetype i = 0; i < shown->spreads.size(); ++i) {
        const SpreadPtr& entry = shown->spreads[i];
        dialog->Listboxexisting->AddRow(
            {QString(), QStringLiteral("Spread ") + QString::number(i + 1),
             QString::number(entry->width) + QLatin1Char('x') + QString::number(entry->height)});
        // setRowTag may keep a scaled-down copy of the picture rather than the picture itself.
        dialog->Listboxexisting->setRowTag(dialog->Listboxexisting->LastIndex(), entry->pic.image());
    }
    dialog->show();
    return dialog;
}

WindowEditAlbumDetails* DialogOpeners::openEditAlbumDetails(WindowMainBase& wm) {
    const AlbumPtr shown = albumToActOn(wm, false);
    if (!shown)
        return nullptr;
    auto* dialog = new WindowEditAlbumDetails(&wm);
    // The fields start from what the album holds, so the dialog shows the current details before
    // any edit.
    dialog->TextFieldalbumname->setText(shown->albumname);
    dialog->TextFieldclientName->setText(shown->clientname);
    dialog->TextFieldclientEmail->setText(shown->clientemail);
    dialog->TextFieldClientPW->setText(shown->clientpasscode);
    dialog->show();
    return dialog;
}
