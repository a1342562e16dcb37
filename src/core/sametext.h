#pragma once

#include <QString>

/// The program's one equality of texts it names things by (template names, menu items, the hint
/// tags of the template editor): two texts that differ only in letter case are equal. It is the rule
/// the service's reply words are matched by (equalsIgnoreCase, below this layer).
bool sameText(const QString& a, const QString& b);
