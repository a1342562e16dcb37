/*
 * Builds an open dialog that hides every entry FilterItem rejects. The constructor forces Qt's own
 * dialog and installs a proxy that asks FilterItem about each row of the file system model beneath
 * it.
 */
#include "myopendialogmbs.h"

#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace {

/// Applies FilterItem to every row the dialog's file system model offers.
class JpegOnlyProxy final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override {
        const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!model)
            return true;
        // FilterItem answers true for items to hide, so its result is negated here to accept a
        // row.
        return !MyOpenDialogMBS::FilterItem(model->fileInfo(model->index(sourceRow, 0, sourceParent)));
    }
};

} // namespace

MyOpenDialogMBS::MyOpenDialogMBS(QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setProxyModel(new JpegOnlyProxy(this));
}

bool MyOpenDialogMBS::FilterItem(const QFileInfo& item) {
    if (item.isDir())
        return false;
    const QString name = item.fileName();
    // For a name shorter than the suffix, right() returns the whole name, which then fails the
    // comparison.
    if (name.right(4).compare(QStringLiteral(".JPG"), Qt::CaseInsensitive) == 0)
        return false;
    if (name.right(5).compare(QStringLiteral(".JPEG"), Qt::CaseInsensitive) == 0)
        return false;
    return true;
}
