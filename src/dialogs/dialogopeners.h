#pragma once

#include <QString>

class WindowAddSpread;
class WindowEditAlbumDetails;
class WindowReplaceAllSpreads;
class WindowMainBase;

// What the main window's add-spread, replace-all and edit-album buttons do: the guards, then a new
// dialog filled from the current album and shown without waiting. Each returns the dialog it
// showed, or nullptr when a guard answered instead.
namespace DialogOpeners {

/// No album: the beep. A Dravko album: the Dravko notice. An album whose spread list failed: a
/// message that says so. Otherwise the "Add Spread" dialog with one "Before spread k" position per
/// spread, then "After spread n", at the current spread's position.
WindowAddSpread* openAddSpread(WindowMainBase& wm);

/// No album, or one still loading (or a dialog's run under way): the beep. A Dravko album: the
/// Dravko notice. An album whose spread list failed: a message that says so. Otherwise the
/// "Replace Spreads" dialog listing the album's spreads.
WindowReplaceAllSpreads* openReplaceAllSpreads(WindowMainBase& wm);

/// Why the spread dialogs do not open on an album whose spread list failed.
QString spreadsNotLoadedMessage(const QString& albumName, const QString& why);

/// No album: the beep. A Dravko album: the Dravko notice. Otherwise the "Update Album Details"
/// dialog with the album's name and its client's name, e-mail address and password.
WindowEditAlbumDetails* openEditAlbumDetails(WindowMainBase& wm);

} // namespace DialogOpeners
