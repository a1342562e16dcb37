#pragma once

class RouteTable;

// Each topic registers its script paths; buildRouteTable() in localservice.cpp calls them all.

/// Sign-in and account names.
void addAccountScripts(RouteTable& routes);
/// The e-mail scripts, whose mail goes to the outbox.
void addMailScripts(RouteTable& routes);
