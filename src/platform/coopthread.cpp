#include "coopthread.h"
