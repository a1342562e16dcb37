#pragma once

class RouteTable;

// Each topic registers its script paths; buildRouteTable() in localservice.cpp calls them all.

/// Sign-in and account names.
void addAccountScripts(RouteTable& routes);
/// The password reset, which mails a new password to the outbox.
void addPasswordResetScripts(RouteTable& routes);
/// The e-mail scripts, whose mail goes to the outbox.
void addMailScripts(RouteTable& routes);
/// The album list, album deletion, approval and availability.
void addAlbumScripts(RouteTable& routes);
/// The album-details edit.
void addAlbumDetailsScripts(RouteTable& routes);
/// The album insert of the album-creation page.
void addAlbumInsertScripts(RouteTable& routes);
/// The spread list, uploads, replacements, renumbering and deletion.
void addSpreadScripts(RouteTable& routes);
/// Reading and posting comments.
void addCommentScripts(RouteTable& routes);
/// The image host's "/datalocked/<adminid>/<albumid>/<spreadid>.jpg" pictures.
void addImageHost(RouteTable& routes);
/// The update-information file and the update archive.
void addUpdateFiles(RouteTable& routes);
