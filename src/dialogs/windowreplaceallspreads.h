#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "records.h"

class DialogCanvas;
class QLabel;
class QPainter;
class QzButton;
class QzProgressBar;
class ReplaceListBox;
class WindowMainBase;

/// The "Replace Spreads" dialog: the album's spreads on the left, an ordered list of new JPEG files
/// on the right; Replace checks the two against each other and replaces every spread's picture
/// from the new files, deleting surplus spreads and adding extra ones. It works on the album that
/// was current when it was made, whose spreads the opener lists in `Listboxexisting`.
class WindowReplaceAllSpreads final : public QDialog {
    Q_OBJECT
public:
    /// A dialog over the main window, bound to its current album; wm is set to it.
    explicit WindowReplaceAllSpreads(WindowMainBase* mainWindow);

    bool padFirstSpread = false;
    bool padLastSpread = false;
    QPointer<WindowMainBase> wm;

    QzButton* QzButtonEditAlbum = nullptr; ///< the Replace button
    QzButton* QzButtonCancel = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label3 = nullptr;
    ReplaceListBox* Listbox1 = nullptr; ///< the new files
    DialogCanvas* CanvasDrop1 = nullptr;
    QLabel* LabelDropHere1 = nullptr;
    ReplaceListBox* Listboxexisting = nullptr;
    QzProgressBar* QzProgressBar1 = nullptr;
    QLabel* LabelProgress = nullptr;
    QLabel* Label2 = nullptr;

    void QzButtonEditAlbum_action();
    void QzButtonCancel_action();

    // The lists (windowreplaceallspreads_lists.cpp).
    void Listbox1_DoubleClick();
    void Listbox1_DropObject(const QStringList& files);
    bool Listbox1_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    bool Listbox1_KeyDown(int key);
    bool Listbox1_CellTextPaint(QPainter& g, int row, int column, const QRect& cell, int x, int y);
    void CanvasDrop1_MouseDown();
    void CanvasDrop1_Paint(QPainter& g);
    bool Listboxexisting_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    bool Listboxexisting_CellTextPaint(QPainter& g, int row, int column, const QRect& cell, int x, int y);
    /// Appends a row for every JPEG file among files whose header gives a size, in their order.
    void addFilesToListBox(const QStringList& files);
    /// Whether a spread of the current album holds comments in memory.
    bool albumHasComments() const;

    /// Replaces the album's spreads from the new files (windowreplaceallspreads_run.cpp).
    void replaceAllSpreadsOnServer();

    /// Whether a replacement is out to the service; the buttons and closing wait for it.
    bool runUnderWay() const { return m_runUnderWay; }

    static inline const QString noFilesMessage = QStringLiteral("Please load the new replacement spreads :)");
    static inline const QString sizesDifferMessage = QStringLiteral(
        "Not all of your spread layouts are the same size.  You will need to fix this before continuing");
    static inline const QString fewerQuestion = QStringLiteral(
        "Your new album has fewer spreads than your existing album.  Would you like to continue?");
    static inline const QString moreQuestion = QStringLiteral(
        "Your new album has more spreads than your existing album.  Would you like to continue?");
    static QString commentsFewerMessage();
    static QString commentsDifferentMessage();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void connectLists();
    void setRunUnderWay(bool underWay);
    void showDropHint(bool show);
    bool paintCellBackground(ReplaceListBox* list, QPainter& g, int row, int column, const QRect& cell);
    bool paintCellText(ReplaceListBox* list, QPainter& g, int row, int column, const QRect& cell, int x);
    /// Before anything is sent: every new file still reads as it did when it was listed. Names the
    /// first that does not in a message; true when all do.
    bool newFilesUnchanged();
    /// Whether the main window still shows the album, with the spreads listed on the left.
    bool albumAsListed() const;

    AlbumPtr m_album;
    QList<SpreadPtr> m_listedSpreads;
    bool m_runUnderWay = false;
};
