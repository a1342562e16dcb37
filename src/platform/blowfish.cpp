#include "blowfish.h"
