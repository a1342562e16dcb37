/*
 * Lets the user pick JPEG files or a folder through Qt's own file dialog, whose listing passes
 * through a proxy that keeps folders and names ending in .jpg or .jpeg. When a responder has been
 * set, ShowDialog calls it instead of opening any window and takes the list it returns as the
 * choice. Either way the earlier choice is cleared first.
 */
#include "opendialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace {
// A function-local static, so one responder is shared by every dialog object and is built on first
// use.
MyOpenDialog::Responder& responder() {
    static MyOpenDialog::Responder instance;
    return instance;
}

// Hides every file that is not a JPEG by name; folders stay for navigation.
class JpegOnly final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Rows of any model that is not a file-system model are all kept.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        return MyOpenDialog::shows(files->filePath(index), files->isDir(index));
    }
};
} // namespace

bool MyOpenDialog::shows(const QString& path, bool isFolder) {
    if (isFolder)
        return true;
    return path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

void MyOpenDialog::setResponder(Responder replacement) {
    responder() = std::move(replacement);
}

void MyOpenDialog::ShowDialog(QWidget* parent) {
    // A cancelled dialog therefore leaves FileCount at 0 rather than the last choice.
    m_files.clear();
    if (responder()) {
        m_files = responder()(*this);
        return;
    }
    QFileDialog dialog(parent, WindowTitle);
    // Qt's own dialog: the filter proxy and the button labels need it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Folder selection wins over MultipleSelection when both are set.
    dialog.setFileMode(AllowFolderSelection ? QFileDialog::Directory
                       : MultipleSelection  ? QFileDialog::ExistingFiles
                                            : QFileDialog::ExistingFile);
    dialog.setFilter(ShowHiddenFiles ? QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                     : QDir::AllEntries | QDir::NoDotAndDotDot);
    // Parented to the dialog, so it is deleted along with it.
    dialog.setProxyModel(new JpegOnly(&dialog));
    if (!PromptText.isEmpty())
        dialog.setLabelText(QFileDialog::LookIn, PromptText);
    if (!ActionButtonLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, ActionButtonLabel);
    if (!CancelButtonLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Reject, CancelButtonLabel);
    if (dialog.exec() == QDialog::Accepted)
        m_files = dialog.selectedFiles();
}
