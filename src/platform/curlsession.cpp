#include "curlsession.h"
