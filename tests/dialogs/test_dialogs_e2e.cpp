// The three dialogs end to end: opened as the main window's buttons open them, driven through their
// controls, against the local service; each checks what the service stored and what the strip shows.
#include <QLabel>

#include "albumdetailsrequest.h"
#include "dialogfixture.h"
#include "endpoints.h"
#include "jpegcodec.h"
#include "qzbutton.h"
#include "qztextfield.h"
#include "replacelistbox.h"
#include "windoweditalbumdetails.h"
#include "windowreplaceallspreads.h"

namespace {
class DialogsEndToEnd : public DialogTest {
protected:
    /// The colour at the top-left of the service's stored picture of the spread.
    QRgb storedTopLeft(long long spreadId) const {
        // Decodes the stored JPEG and samples the pixel at (8, 8), inside the top-left quarter of
        // the corner picture, so a stored picture that is flipped or rotated shows another
        // quarter's colour; an undecodable picture gives 0, which fails the nearness check.
        const auto decoded = jpegcodec::decode(service.spreadJpeg(spreadId), 1);
        return decoded ? decoded->image.pixel(8, 8) : 0;
    }

    // The strip's cell ids and the shown album's spread ids must both match the service's display
    // order, and each cell's cellIndex must equal its position, so cells renumbered after an
    // insert or removal are checked as well.
    void expectStripShowsTheService(long long albumId) {
        EXPECT_EQ(stripIds(), storedIds(albumId));
        EXPECT_EQ(albumIds(), storedIds(albumId));
        for (int i = 0; i < window->ImageBrowser1->cells.size(); ++i)
            EXPECT_EQ(window->ImageBrowser1->cells[i]->cellIndex, i);
    }
};

// Three spreads with cell 1 selected, so the dialog offers to insert before it; the new spread
// must land at position 1 and push the old second and third spreads down.
TEST_F(DialogsEndToEnd, AddASpreadBeforeSpread2) {
    const long long id = service.addSampleAlbum(LocalService::sampleEmail, "Add", 3, 2048, 1024);
    const AlbumPtr shown = loadAlbum(id);
    ASSERT_TRUE(shown);
    const QList<qint64> before = storedIds(id);
    selectCell(1);
    const SpreadPtr current = window->currentSpread;

    QPointer<WindowAddSpread> dialog = DialogOpeners::openAddSpread(*window);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->windowModality() == Qt::WindowModal);
    // The position index is zero-based while the label counts from one: index 1 reads "Before
    // spread 2".
    EXPECT_EQ(dialog->currentPositionIndex, 1);
    EXPECT_EQ(dialog->currentPositionString, QStringLiteral("Before spread 2"));
    const QString file = writeJpeg(QStringLiteral("new spread.jpg"), 1024, 512);
    choose({file});
    click(dialog->CanvasDrop1);
    EXPECT_EQ(dialog->spreadFile, file);
    // The 1024x512 file is held at the album's spread size, 2048x1024, twice its own size.
    EXPECT_EQ(dialog->spreadPicture.size(), QSize(2048, 1024));
    EXPECT_TRUE(dialog->CanvasDrop1->isHidden());
    keepPicture(dialog, QStringLiteral("add_spread"));
    click(dialog->QzButtonEditAlbum);

    const QList<qint64> after = storedIds(id);
    ASSERT_EQ(after.size(), 4);
    // The new spread's id is not known beforehand, so after[1] is taken from the result itself;
    // the other three must be the old ids in their old order.
    EXPECT_EQ(after, (QList<qint64>{before[0], after[1], before[1], before[2]}));
    EXPECT_EQ(serviceOrders(id), oneTo(4));
    EXPECT_TRUE(jpegfixtures::near(storedTopLeft(after[1]), jpegfixtures::topLeft));
    expectStripShowsTheService(id);
    const QzCellPtr cell = window->ImageBrowser1->cells[1];
    // The new cell is named after its position and is not selected, and the window's current
    // spread stays the one selected before the add.
    EXPECT_EQ(cell->fileName, QStringLiteral("Spread 2"));
    EXPECT_FALSE(cell->selected);
    EXPECT_FALSE(cell->thumbnail.isNull());
    EXPECT_EQ(window->currentSpread, current);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    // The dialog closes itself after a successful add; it may be deleted or only hidden, so both
    // count.
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

// Five spreads replaced by four files asks the fewer-spreads question and drops the fifth; then
// four replaced by seven asks the more-spreads question and appends three.
TEST_F(DialogsEndToEnd, ReplaceAFiveSpreadAlbumWithFourFilesThenWithSeven) {
    const long long id = service.addSampleAlbum(LocalService::sampleEmail, "Replace", 5, 2048, 1024);
    ASSERT_TRUE(loadAlbum(id));
    const QList<qint64> original = storedIds(id);

    QStringList four;
    for (int i = 1; i <= 4; ++i)
        four << writeJpeg(QStringLiteral("four %1.jpg").arg(i), 1600, 800);
    QPointer<WindowReplaceAllSpreads> dialog = DialogOpeners::openReplaceAllSpreads(*window);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->windowModality() == Qt::WindowModal);
    EXPECT_EQ(dialog->Listboxexisting->ListCount(), 5);
    choose(four);
    click(dialog->CanvasDrop1);
    ASSERT_EQ(dialog->Listbox1->ListCount(), 4);
    // Column 2 of a new file's row shows its pixel size.
    EXPECT_EQ(dialog->Listbox1->Cell(0, 2), QStringLiteral("1600x800px"));
    dialog->Listbox1->setListIndex(1);
    keepPicture(dialog, QStringLiteral("replace_spreads"));
    // The test's question pop-up answers yes, so the fewer-spreads question lets the run go on.
    answer = true;
    click(dialog->QzButtonEditAlbum);
    EXPECT_EQ(messages, QStringList{WindowReplaceAllSpreads::fewerQuestion});
    ASSERT_TRUE(waitForLoad());

    // Replacing keeps the ids of the first four spreads and only swaps their pictures; the fifth
    // id is gone.
    EXPECT_EQ(storedIds(id), original.mid(0, 4));
    EXPECT_EQ(serviceOrders(id), oneTo(4));
    for (const auto& row : service.spreadsOf(id)) {
        // The 1600x800 files are stored at the album's 2048x1024 spread size.
        EXPECT_EQ(QSize(row.width, row.height), QSize(2048, 1024));
        EXPECT_TRUE(jpegfixtures::near(storedTopLeft(row.id), jpegfixtures::topLeft)) << row.id;
    }
    expectStripShowsTheService(id);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());

    messages.clear();
    QStringList seven;
    for (int i = 1; i <= 7; ++i)
        seven << writeJpeg(QStringLiteral("seven %1.jpg").arg(i), 2048, 1024);
    dialog = DialogOpeners::openReplaceAllSpreads(*window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Listboxexisting->ListCount(), 4);
    choose(seven);
    click(dialog->CanvasDrop1);
    click(dialog->QzButtonEditAlbum);
    // The answer set earlier still holds, so the more-spreads question is accepted as well.
    EXPECT_EQ(messages, QStringList{WindowReplaceAllSpreads::moreQuestion});
    ASSERT_TRUE(waitForLoad());

    const QList<qint64> now = storedIds(id);
    ASSERT_EQ(now.size(), 7);
    // The four ids stay in front and the three new spreads follow them, ordered 1 to 7.
    EXPECT_EQ(now.mid(0, 4), original.mid(0, 4));
    EXPECT_EQ(serviceOrders(id), oneTo(7));
    expectStripShowsTheService(id);
    EXPECT_EQ(window->ImageBrowser1->cells.size(), 7);
}

TEST_F(DialogsEndToEnd, EditTheAlbumDetailsWithAccentsAndAmpersands) {
    const long long id = service.addSampleAlbum(LocalService::sampleEmail, "Details", 1, 800, 400);
    ASSERT_TRUE(loadAlbum(id));

    QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->windowModality() == Qt::WindowModal);
    EXPECT_EQ(dialog->TextFieldalbumname->text(), QStringLiteral("Details"));
    // Each field gets text with accents and ampersands, characters that must survive both typing
    // and the request to the service unchanged.
    const struct {
        QzTextField* field;
        QString text;
    } typed[] = {
        {dialog->TextFieldalbumname, QStringLiteral("Noël & Zoë à Genève")},
        {dialog->TextFieldclientName, QStringLiteral("Müller & Søn")},
        {dialog->TextFieldclientEmail, QStringLiteral("josé&anaïs@velbo.test")},
        {dialog->TextFieldClientPW, QStringLiteral("clé&mot de passe")},
    };
    for (const auto& entry : typed) {
        // Selecting everything first makes the typed text replace the field's old value instead of
        // adding to it.
        entry.field->selectAll();
        type(entry.field, entry.text);
        ASSERT_EQ(entry.field->text(), entry.text);
    }
    keepPicture(dialog, QStringLiteral("update_album_details"));
    click(dialog->QzButtonEditAlbum);

    EXPECT_EQ(messages, QStringList{WindowEditAlbumDetails::updatedMessage});
    const auto requests = service.requestsTo(AlbumDetailsRequest::path);
    // Exactly one details request is sent, and it names the album and the signed-in user.
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.field("albumid"), std::to_string(id));
    EXPECT_EQ(request.field("user_email"), LocalService::sampleEmail);
    const auto albums = service.albumsOf(LocalService::sampleEmail);
    const auto stored = std::find_if(albums.begin(), albums.end(), [&](const auto& a) { return a.id == id; });
    ASSERT_NE(stored, albums.end());
    EXPECT_EQ(QString::fromStdString(stored->name), typed[0].text);
    EXPECT_EQ(QString::fromStdString(stored->clientName), typed[1].text);
    EXPECT_EQ(QString::fromStdString(stored->clientEmail), typed[2].text);
    EXPECT_EQ(QString::fromStdString(stored->clientPasscode), typed[3].text);
    // The window's own album record takes the new values without a reload.
    EXPECT_EQ(window->currentAlbum->albumname, typed[0].text);
    EXPECT_EQ(window->currentAlbum->clientname, typed[1].text);
    EXPECT_EQ(window->currentAlbum->clientemail, typed[2].text);
    EXPECT_EQ(window->currentAlbum->clientpasscode, typed[3].text);
    // A fresh album list from the service says the same.
    ASSERT_TRUE(window->loadAlbums());
    EXPECT_EQ(window->currentAlbum->albumname, typed[0].text);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}
} // namespace
