// The album list and the album-level requests.
#include "windowmain.h"

void WindowMain::connectAlbumHandlers() {}
