/*
 * Defers to equalsIgnoreCase, so texts differing only in letter case match.
 */
#include "sametext.h"

#include "textutil.h"

bool sameText(const QString& a, const QString& b) {
    return equalsIgnoreCase(a, b);
}
