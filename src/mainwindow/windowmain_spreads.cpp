// Spread upload, replacement, renumbering, moves and deletion.
#include "windowmain.h"

void WindowMain::connectSpreadHandlers() {}
