#include "endpoints.h"

#include "config.h"

QString Endpoints::url(const char* path) {
    return Config::serviceUrl() + QLatin1String(path);
}
