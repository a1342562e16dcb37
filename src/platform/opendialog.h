#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

/// The open dialog for spread files: several files at once, folders shown for navigation, and of
/// the files only those named *.jpg or *.jpeg (any case); hidden items are not listed.
class MyOpenDialog {
public:
    bool MultipleSelection = true;
    bool ShowHiddenFiles = false;
    bool AllowFolderSelection = false;
    QString WindowTitle;
    QString PromptText;
    QString ActionButtonLabel;
    QString CancelButtonLabel;

    /// Runs the dialog modally; afterwards FileCount and Files give what was chosen.
    void ShowDialog(QWidget* parent = nullptr);
    int FileCount() const { return static_cast<int>(m_files.size()); }
    /// Entry i (0-based); empty text for an entry that is absent.
    QString Files(int i) const { return i >= 0 && i < m_files.size() ? m_files[i] : QString(); }

    /// True for the items the dialog lists: folders, and files whose name ends in .jpg or .jpeg.
    static bool shows(const QString& path, bool isFolder);

    /// Tests choose the files here instead of in a modal dialog; the responder sees the dialog's
    /// settings. An empty responder restores the real dialog.
    using Responder = std::function<QStringList(const MyOpenDialog&)>;
    static void setResponder(Responder responder);

private:
    QStringList m_files;
};
