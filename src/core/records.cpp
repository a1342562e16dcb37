#include "records.h"

double dateClockSeconds() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

bool spread::StaleComments(double now) const {
    constexpr double freshSeconds = 60;
    if (!(commentAGE > 0))
        return true;
    return now - commentAGE >= freshSeconds;
}
