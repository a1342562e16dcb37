#pragma once

#include <functional>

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
class QProgressBar;
class QzButton;
class WindowMainBase;

/// The "Add Spread" dialog: one JPEG, chosen or dropped and previewed, inserted into the album at
/// the position picked in its pop-up, through the main window's insert, with a matching strip cell.
/// It works on the album that was current when it was made; the opener fills `mi` and the position.
class WindowAddSpread final : public QDialog {
    Q_OBJECT
public:
    /// One entry of the position pop-up: its text and the insert index it stands for.
    struct MenuItem {
        QString Text;
        qint64 Tag = 0;
    };

    /// A dialog over the main window, bound to its current album; wm is set to it.
    explicit WindowAddSpread(WindowMainBase* mainWindow);

    qint64 currentPositionIndex = -1;
    QString currentPositionString;
    QList<MenuItem> mi;
    QString spreadFile;
    QImage spreadPicture;
    QPointer<WindowMainBase> wm;

    QzButton* QzButtonEditAlbum = nullptr; ///< the Add button
    QzButton* QzButtonCancel = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    DialogCanvas* CanvasStylePopup = nullptr;
    DialogCanvas* CanvasDrop2 = nullptr;
    QLabel* LabelDropHere1 = nullptr;
    DialogCanvas* CanvasDrop1 = nullptr;
    QProgressBar* ProgressWheel1 = nullptr;

    void QzButtonEditAlbum_action();
    void QzButtonCancel_action();
    void CanvasStylePopup_MouseDown();
    void CanvasStylePopup_Paint(QPainter& g);
    void CanvasDrop2_Paint(QPainter& g);
    void CanvasDrop2_DropObject(const QStringList& files);
    void CanvasDrop1_MouseDown();
    void CanvasDrop1_Paint(QPainter& g);
    /// Takes the file as the one to add and previews it; beeps when it does not decode.
    void loadSpreadFolderItem(const QString& file);

    /// Whether the insert is out to the service; the buttons and closing wait for it.
    bool addUnderWay() const { return m_addUnderWay; }

    /// Tests pick from the position pop-up through this instead of a menu: it gets the entries'
    /// texts and returns the index of the one picked, or -1 for none. Empty restores the menu.
    static void setMenuResponder(std::function<int(const QStringList& texts)> responder);

    static constexpr qint64 importWidth = 2048;
    static inline const QString albumChangedMessage =
        QStringLiteral("The album on the main window has changed since this window opened, so nothing was "
                       "added. Please open Add Spread again.");

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void setAddUnderWay(bool underWay);
    /// Whether the strip shows the album's spreads one for one, the new one aside.
    bool stripInStepAfterInsert(const SpreadPtr& added) const;
    void insertStripCell(const SpreadPtr& added);

    AlbumPtr m_album;
    /// The album's spreads when the positions were listed: each position names one of them.
    QList<qint64> m_listedIds;
    bool m_addUnderWay = false;
};
