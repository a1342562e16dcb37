/*
 * Gives the window's operations bodies that refuse: each returns false and does nothing, as for
 * nobody signed in.
 */
#include "windowmainbase.h"

bool WindowMainBase::LogIntoVelbo(bool) {
    return false;
}

bool WindowMainBase::addSpread(int, const SpreadPtr&) {
    return false;
}

bool WindowMainBase::addSpreadOnServer(const AlbumPtr&, const SpreadPtr&, bool) {
    return false;
}

bool WindowMainBase::replaceSpreadOnServer(const SpreadPtr&) {
    return false;
}
