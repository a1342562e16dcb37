#pragma once

#include <QImage>
#include <QList>

#include "deletespread.h"
#include "formclient.h"
#include "imagebrowser.h"
#include "spreadops.h"
#include "windowfixture.h"

/// The main window, signed in, with an album put on the page as a finished album load leaves it:
/// the album current, its spreads in the strip.
class SpreadWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(signIn());
    }

    AlbumPtr showAlbum(int count, int width = 800, int height = 400) {
        const long long id =
            service.addSampleAlbum(LocalService::sampleEmail, "Proofs", count, width, height);
        auto shown = std::make_shared<album>();
        shown->albumid = id;
        shown->albumname = QStringLiteral("Proofs");
        for (const auto& row : service.spreadsOf(id)) {
            auto entry = std::make_shared<spread>();
            entry->id = row.id;
            entry->albumid = id;
            entry->order = row.order;
            entry->width = row.width;
            entry->height = row.height;
            entry->pic = SpreadPicture::fromEncoded(service.spreadJpeg(row.id));
            shown->spreads.append(entry);
            window->ImageBrowser1->AddSpread(entry);
        }
        window->userAlbums = {shown};
        window->currentAlbum = shown;
        window->ShowMainPageStuff(true);
        service.clearRequests();
        return shown;
    }

    /// Selects the strip cell at index the way a click leaves it, without the comment fetch.
    void selectCell(int index) {
        window->ImageBrowser1->ClearSelection();
        window->ImageBrowser1->cells[index]->selected = true;
        window->currentSpread = window->ImageBrowser1->cells[index]->theSpread;
    }

    /// A second computer adds a spread to the album and renumbers the album with it at index, as
    /// the photographer may do on the web page; returns the new spread's id.
    qint64 addedElsewhere(long long albumId, int index, int width = 800, int height = 400) {
        FormClient elsewhere;
        const AddSpreadReply added =
            requestAddSpread(elsewhere, {albumId, solid(width, height, Qt::magenta), 0, window->userId});
        elsewhere.close();
        if (added.kind != AddSpreadReply::Kind::Added) {
            ADD_FAILURE() << "the second computer's upload failed";
            return 0;
        }
        QList<qint64> ids = serviceIds(albumId);
        ids.removeOne(added.spreadId);
        ids.insert(index, added.spreadId);
        EXPECT_EQ(requestRenumberAlbum(albumId, ids), RenumberResult::Confirmed);
        service.clearRequests();
        return added.spreadId;
    }

    /// A second computer deletes every spread of the album but keptIds, as the web page may.
    void deletedElsewhere(long long albumId, const QList<qint64>& keptIds) {
        FormClient elsewhere;
        EXPECT_FALSE(requestDeleteSpreads(elsewhere, albumId, keepListText(keptIds), window->userId).failed())
            << "the second computer's delete failed";
        service.clearRequests();
    }

    static SpreadPtr newSpread(const QImage& picture) {
        auto entry = std::make_shared<spread>();
        entry->id = -1;
        entry->pic = picture;
        return entry;
    }

    static QImage solid(int width, int height, QColor colour = QColor(30, 120, 60)) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    }

    QList<qint64> serviceIds(long long albumId) const {
        QList<qint64> ids;
        for (const auto& row : service.spreadsOf(albumId))
            ids.append(row.id);
        return ids;
    }

    QList<double> serviceOrders(long long albumId) const {
        QList<double> orders;
        for (const auto& row : service.spreadsOf(albumId))
            orders.append(row.order);
        return orders;
    }

    QList<qint64> albumIds() const {
        QList<qint64> ids;
        for (const SpreadPtr& entry : window->currentAlbum->spreads)
            ids.append(entry->id);
        return ids;
    }

    QList<double> albumOrders() const {
        QList<double> orders;
        for (const SpreadPtr& entry : window->currentAlbum->spreads)
            orders.append(entry->order);
        return orders;
    }

    QList<qint64> stripIds() const {
        QList<qint64> ids;
        for (const QzCellPtr& cell : window->ImageBrowser1->cells)
            ids.append(cell->theSpread->id);
        return ids;
    }

    static QList<double> oneTo(int n) {
        QList<double> orders;
        for (int i = 1; i <= n; ++i)
            orders.append(i);
        return orders;
    }

    std::string lastField(const std::string& path, const std::string& key) const {
        const auto requests = service.requestsTo(path);
        return requests.empty() ? std::string("<no request>") : requests.back().field(key);
    }
};
