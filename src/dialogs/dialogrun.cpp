/*
 * Counts the dialog runs that Scope objects hold; the one shared notifier emits busyChanged(true)
 * when the count leaves zero and false when it returns there.
 */
#include "dialogrun.h"

int& DialogRun::count() {
    static int runs = 0;
    return runs;
}

bool DialogRun::busy() {
    return count() > 0;
}

DialogRun& DialogRun::notifier() {
    static DialogRun instance;
    return instance;
}

DialogRun::Scope::Scope() {
    if (++count() == 1)
        emit notifier().busyChanged(true);
}

DialogRun::Scope::~Scope() {
    if (--count() == 0)
        emit notifier().busyChanged(false);
}
