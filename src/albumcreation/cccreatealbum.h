#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTreeWidget;
class WindowMain;

/// The album-creation pane of the main window's New Album page: the form on `Canvas1` with the
/// list of spreads to upload, `Listbox1`, and its drop target. It paints no background of its own.
class CCCreateAlbum : public QWidget {
    Q_OBJECT
public:
    explicit CCCreateAlbum(QWidget* parent = nullptr);

    /// The main window whose sign-in and operations the pane uses; set when that window opens.
    WindowMain* wm = nullptr;
    qint64 albumid = 0;
    bool padFirstSpread = false;
    bool padLastSpread = false;

    QWidget* Canvas1 = nullptr;      ///< carries the form; moving it moves the whole form
    QTreeWidget* Listbox1 = nullptr; ///< the spreads to upload: file name, pixel size; path kept
    QWidget* CanvasDrop = nullptr;   ///< the drop-target picture inside the list
    QLabel* LabelDropHere = nullptr;

    /// Reads the saved e-mail template names again and makes the named one (or the first) current.
    void loadthestuff(const QString& templateName);
    /// Appends a row for each JPEG file, in order; other files are skipped. Once the list holds a
    /// row, the drop target and its label are hidden.
    void addFilesToListBox(const QStringList& paths);

    /// The role under which a row keeps its file's path.
    static constexpr int pathRole = Qt::UserRole;

signals:
    void cancelled();
    void created();
    /// A press on the drop target: the main window offers its JPEG import dialog.
    void CanvasDrop_MouseDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
