#include "localservice.h"
