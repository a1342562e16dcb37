#pragma once

#include <QStringList>

/// The Replace action's check of the new files' size texts ("3000x1000px"): the middle files must
/// carry the second file's size exactly, and the first and last may each be that size or a single
/// page exactly half as wide, which the replacement pads. Lists of three files or fewer are not
/// compared. A row whose size reads as 0 wide or high is refused at any length.
struct SpreadSizeCheck {
    bool passed = false;
    bool padFirstSpread = false;
    bool padLastSpread = false;

    static SpreadSizeCheck check(const QStringList& sizeTexts);
};
