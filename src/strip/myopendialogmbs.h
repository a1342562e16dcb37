#pragma once

#include <QFileDialog>
#include <QFileInfo>

/// The open dialog for spread files: it lists only folders and JPEG files, whatever the caller's
/// name filters say. It is Qt's own dialog, since a native one cannot take a per-item filter.
class MyOpenDialogMBS : public QFileDialog {
    Q_OBJECT
public:
    explicit MyOpenDialogMBS(QWidget* parent = nullptr);

    /// True leaves the item out: everything but folders and names ending in .jpg or .jpeg, in any
    /// case. (Linux has no Mac file types, so that test never matches here.)
    static bool FilterItem(const QFileInfo& item);
};
