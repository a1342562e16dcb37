#include "downloadclient.h"
