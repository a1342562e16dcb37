// Every label, caption, cue, painted message and list row of every window fits the box its layout
// gives it, with the longest texts each can show, in the font the program carries.
#include <climits>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QPaintEngine>
#include <QPointer>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include "app.h"
#include "cccreatealbum.h"
#include "controlmaker.h"
#include "dialogcontrols.h"
#include "dropcanvas.h"
#include "qzbutton.h"
#include "qzcyborgbutton.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "replacelistbox.h"
#include "spreadlistbox.h"
#include "textfonts.h"
#include "windowaddspread.h"
#include "windoweditalbumdetails.h"
#include "windowemailclient.h"
#include "windowemailtemplates.h"
#include "windowfixture.h"
#include "windowreplaceallspreads.h"
#include "windowsettings.h"
#include "windowupdate.h"

namespace {
// Long, but such as people give: what the service or the user may put into a text.
const QString longAlbum = QStringLiteral("Henderson & Okafor Wedding, Lakeside");
const QString longEmail = QStringLiteral("bookings.photography@hendersonokaforstudios.example");
const QString longAddress = QStringLiteral("http://updates.hendersonokaforstudios.example:8080/velbo");
// A spread count past any album's.
const QString most = QStringLiteral("200 of 200");

QString describe(const QWidget* control, const QString& text, const QSizeF& needed, const QSize& room) {
    return QStringLiteral("%1 \"%2\": needs %3x%4 in %5x%6")
        .arg(control->objectName(), text)
        .arg(qCeil(needed.width()))
        .arg(qCeil(needed.height()))
        .arg(room.width())
        .arg(room.height());
}

/// Why a label's text does not fit its box; empty when it does. A wrapped label must hold every
/// line, and no word of it may be wider than the box.
QString labelOverflow(const QLabel* label) {
    const QString text = label->text();
    const QRect box = label->contentsRect();
    const QFontMetricsF metrics(label->font());
    if (label->wordWrap()) {
        for (const QString& word :
             text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (metrics.horizontalAdvance(word) > box.width())
                return describe(label, word, QSizeF(metrics.horizontalAdvance(word), metrics.height()),
                                box.size());
        }
        const int height = label->heightForWidth(box.width());
        return height > box.height() ? describe(label, text, QSizeF(box.width(), height), box.size())
                                     : QString();
    }
    const QSizeF needed(metrics.horizontalAdvance(text), metrics.height());
    return needed.width() > box.width() || needed.height() > box.height()
               ? describe(label, text, needed, box.size())
               : QString();
}

/// Why a control's text does not fit; empty when it does or the control shows no text.
QString overflow(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text().trimmed().isEmpty() ? QString() : labelOverflow(label);
    if (auto* button = qobject_cast<QzButton*>(control)) {
        if (button->Caption().isEmpty())
            return {};
        // The caption's largest size, inside the face's rounded edge of two units either side.
        const QFontMetricsF metrics(ControlMaker::textFont(14));
        const QSizeF needed(metrics.horizontalAdvance(button->Caption()), metrics.height());
        const QSize room(button->width() - 4, button->height());
        return needed.width() > room.width() || needed.height() > room.height()
                   ? describe(button, button->Caption(), needed, room)
                   : QString();
    }
    if (auto* tick = qobject_cast<QzRadioBox*>(control)) {
        if (tick->caption().isEmpty())
            return {};
        // The caption starts past the 16-unit circle and its gap.
        const QFontMetricsF metrics(ControlMaker::textFont(ControlMaker::bodyText));
        const QSizeF needed(metrics.horizontalAdvance(tick->caption()), metrics.height());
        const QSize room(tick->width() - 20, tick->height());
        return needed.width() > room.width() || needed.height() > room.height()
                   ? describe(tick, tick->caption(), needed, room)
                   : QString();
    }
    if (auto* field = qobject_cast<QLineEdit*>(control)) {
        const QString cue = field->placeholderText();
        if (cue.isEmpty() || !field->isVisibleTo(field->window()))
            return {};
        // A line edit keeps two units of its own either side of its text.
        const QFontMetricsF metrics(field->font());
        const QMargins margins = field->textMargins();
        const QSizeF needed(metrics.horizontalAdvance(cue), metrics.height());
        const QSize room(field->contentsRect().width() - margins.left() - margins.right() - 4,
                         field->contentsRect().height() - margins.top() - margins.bottom());
        return needed.width() > room.width() || needed.height() > room.height()
                   ? describe(field, cue, needed, room)
                   : QString();
    }
    return {};
}

/// Every text of a window as made, one line per text that overflows.
QStringList overflowing(QWidget* window) {
    QStringList found;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QString why = overflow(control);
        if (!why.isEmpty())
            found << why;
    }
    return found;
}

/// The texts a control shows at one time or another.
struct Shown {
    QWidget* control;
    QStringList texts;
};

void setText(QWidget* control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QzButton*>(control))
        button->setCaption(text);
    else if (auto* tick = qobject_cast<QzRadioBox*>(control))
        tick->setCaption(text);
}

/// Each text in its control, one line per text that overflows; the control keeps the text it had.
QStringList overflowingWith(const QList<Shown>& shown) {
    QStringList found;
    for (const Shown& each : shown) {
        const auto* label = qobject_cast<QLabel*>(each.control);
        const QString before = label ? label->text() : QString();
        for (const QString& text : each.texts) {
            setText(each.control, text);
            const QString why = overflow(each.control);
            if (!why.isEmpty())
                found << why;
        }
        if (label)
            setText(each.control, before);
    }
    return found;
}

/// A message painted across a canvas, one line per message wider or taller than it.
QStringList overflowingPainted(const char* where, const QFont& font, const QSize& room,
                               const QStringList& texts) {
    QStringList found;
    const QFontMetricsF metrics(font);
    for (const QString& text : texts) {
        const QSizeF needed(metrics.horizontalAdvance(text), metrics.height());
        if (needed.width() > room.width() || needed.height() > room.height())
            found << QStringLiteral("%1 \"%2\": needs %3 in %4")
                         .arg(QLatin1String(where), text)
                         .arg(qCeil(needed.width()))
                         .arg(room.width());
    }
    return found;
}

/// Why texts are not drawn in the font the program carries; empty when they are. Every measure
/// here holds for that font only: in another face the texts overflow without the program's fault.
QString fontProblem() {
    for (const bool bold : {false, true}) {
        const QRawFont face = QRawFont::fromFont(TextFonts::textFont(TextFonts::bodyText, bold));
        const bool boldFace = face.weight() >= QFont::Bold;
        if (face.familyName() != TextFonts::family || boldFace != bold)
            return QStringLiteral("texts are drawn in %1 %2, not in %3 %4: the program's own font was not "
                                  "registered at start-up")
                .arg(face.familyName(), face.styleName(), TextFonts::family,
                     bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));
    }
    // Controls that no layout sizes, such as the menus, show the same face.
    const QString desktop = QFontInfo(QApplication::font()).family();
    if (desktop != TextFonts::family)
        return QStringLiteral("the controls' own texts are drawn in %1, not in %2")
            .arg(desktop, TextFonts::family);
    return {};
}

/// A paint device that keeps each text drawn on it, in its font, with the start of its baseline.
class TextRecorder final : public QPaintDevice {
public:
    struct Drawn {
        QString text;
        QFont font;
        QPointF origin;
    };

    explicit TextRecorder(const QSize& size) : m_size(size), m_engine(this) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

    QList<Drawn> drawn;

protected:
    int metric(PaintDeviceMetric metric) const override {
        constexpr int dpi = 96;
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / (10 * dpi);
        case PdmHeightMM:
            return m_size.height() * 254 / (10 * dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* recorder) : QPaintEngine(AllFeatures), m_recorder(recorder) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& origin, const QTextItem& item) override {
            m_recorder->drawn.append({item.text(), item.font(), painter()->combinedTransform().map(origin)});
        }
        Type type() const override { return User; }

    private:
        TextRecorder* m_recorder;
    };

    QSize m_size;
    mutable Engine m_engine;
};

/// Paints a list as it shows and measures each line painted in a row against the part of the row
/// its texts may use (`room` of the row's rectangle, within the list): one line per line that
/// overflows. `lines` receives the lines painted in each row, in order.
QStringList overflowingRows(QListWidget* list, const std::function<QRect(const QRect&)>& room,
                            QList<QStringList>& lines) {
    list->doItemsLayout();
    TextRecorder recorder(list->viewport()->size());
    list->viewport()->render(&recorder);
    lines = QList<QStringList>(list->count());
    QStringList found;
    for (const TextRecorder::Drawn& each : recorder.drawn) {
        const QModelIndex index = list->indexAt(each.origin.toPoint());
        if (!index.isValid()) {
            found
                << QStringLiteral("%1 \"%2\": painted outside every row").arg(list->objectName(), each.text);
            continue;
        }
        lines[index.row()] << each.text;
        const QFontMetricsF metrics(each.font);
        const QRectF needed(each.origin.x(), each.origin.y() - metrics.ascent(),
                            metrics.horizontalAdvance(each.text), metrics.ascent() + metrics.descent());
        const QRect allowed = room(list->visualRect(index)) & list->viewport()->rect();
        if (!QRectF(allowed).contains(needed))
            found << QStringLiteral("%1 row %2 \"%3\": needs %4 from %5 in %6 from %7")
                         .arg(list->objectName())
                         .arg(index.row())
                         .arg(each.text)
                         .arg(qCeil(needed.width()))
                         .arg(qFloor(needed.left()))
                         .arg(allowed.width())
                         .arg(allowed.left());
    }
    return found;
}

/// A picture of the window as it shows, for people to look at.
void saveForPeople(QWidget* window, const char* name) {
    QDir().mkpath(QStringLiteral(VELBO_SCREENS_DIR));
    EXPECT_TRUE(window->grab().save(QStringLiteral(VELBO_SCREENS_DIR "/") + QLatin1String(name)));
}

/// Opened as at a first start, which places the New Album pane and the placard, then signed in,
/// so that the New Album pane opens.
class TextsFit : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_EQ(fontProblem().toStdString(), "");
        window->Open();
        qDeleteAll(window->findChildren<WindowSettings*>());
        ASSERT_TRUE(signIn());
    }
};

TEST_F(TextsFit, EveryWindowWithItsTextsAsMade) {
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {"main window", [this]() -> QWidget* { return window; }},
        {"New Album pane",
         [this]() -> QWidget* {
             QTest::mouseClick(window->QzButtonNewAlbum1, Qt::LeftButton);
             EXPECT_TRUE(window->CCCreateAlbum1->isVisible());
             return window->CCCreateAlbum1;
         }},
        {"sign-in", [this]() -> QWidget* { return new WindowSettings(window); }},
        {"album details", [this]() -> QWidget* { return new WindowEditAlbumDetails(window); }},
        {"add spread", [this]() -> QWidget* { return new WindowAddSpread(window); }},
        {"replace spreads", [this]() -> QWidget* { return new WindowReplaceAllSpreads(window); }},
        {"e-mail", []() -> QWidget* { return new WindowEmailClient; }},
        {"templates", []() -> QWidget* { return new WindowEmailTemplates; }},
        {"update", []() -> QWidget* { return new WindowUpdate; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> shown = c.open();
        shown->show();
        EXPECT_EQ(overflowing(shown).join('\n').toStdString(), "");
        if (shown && shown->isWindow() && shown != window)
            delete shown;
    }
}

TEST_F(TextsFit, TextsThatChangeFitWithTheLongestTheyTake) {
    // The main window at the size it opens at, the smallest its layout gives every box.
    {
        SCOPED_TRACE("main window");
        EXPECT_EQ(overflowingWith(
                      {
                          {window->LabelUser,
                           {QStringLiteral("Not Logged In"), QStringLiteral("Logged in as ") + longEmail}},
                          {window->LabelProgress,
                           {QStringLiteral("Downloading ") + longAlbum + QStringLiteral(" from Velbo"),
                            QStringLiteral("Downloading ") + longAlbum + QStringLiteral(" spread ") + most +
                                QStringLiteral(" from Velbo"),
                            QStringLiteral("Inserting Spread..."), QStringLiteral("Replacing Spread..."),
                            QStringLiteral("Updating Spreads...")}},
                          {window->Label2, {QStringLiteral("Feedback"), QStringLiteral("Sending\u2026")}},
                          {window->QzRadioBox1, {QStringLiteral("Approve Album")}},
                      })
                      .join('\n')
                      .toStdString(),
                  "");
        // The preview's own messages, and the placard's, drawn in the heading face.
        const QFont heading = ControlMaker::textFont(ControlMaker::headingText, true);
        EXPECT_EQ(
            overflowingPainted("CanvasPreview", heading, window->CanvasPreview->size(),
                               {QStringLiteral("Downloading album from Velbo..."),
                                QStringLiteral("Spread Not Found"), QStringLiteral("Spread Not Loaded")})
                .join('\n')
                .toStdString(),
            "");
        EXPECT_EQ(
            overflowingPainted("Canvas1", heading, window->Canvas1->size(),
                               {QStringLiteral(u"Say there, Pardner - yer Velbo account is lookin\u2019 a "
                                               u"little bare. Why not add an album er two?")})
                .join('\n')
                .toStdString(),
            "");
        // A spread whose picture is missing shows a picture of its record's size with the message
        // across it; at the size a record without one gets, the message takes its full size.
        EXPECT_EQ(
            overflowingPainted("placeholder picture", ControlMaker::textFont(80), QSize(2048, 1024),
                               {QStringLiteral("Spread Not Found"), QStringLiteral("Spread Not Loaded")})
                .join('\n')
                .toStdString(),
            "");
    }
    {
        SCOPED_TRACE("New Album pane");
        QTest::mouseClick(window->QzButtonNewAlbum1, Qt::LeftButton);
        ASSERT_TRUE(window->CCCreateAlbum1->isVisible());
        EXPECT_EQ(
            overflowingWith({{window->CCCreateAlbum1->LabelStatus,
                              {QStringLiteral("Uploading album ") + longAlbum + QStringLiteral(", spread ") +
                                   most + QStringLiteral(" to Velbo"),
                               QStringLiteral("Uploading '") + longAlbum + QStringLiteral("' to Velbo")}}})
                .join('\n')
                .toStdString(),
            "");
    }
    {
        SCOPED_TRACE("replace spreads");
        auto* dialog = new WindowReplaceAllSpreads(window);
        dialog->show();
        EXPECT_EQ(overflowingWith({{dialog->LabelProgress,
                                    {QStringLiteral("Replacing spreads... ") + most,
                                     QStringLiteral("Adding new spreads... ") + most}}})
                      .join('\n')
                      .toStdString(),
                  "");
        delete dialog;
    }
    {
        SCOPED_TRACE("update");
        auto* update = new WindowUpdate;
        update->show();
        EXPECT_EQ(
            overflowingWith(
                {
                    {update->LabelTitle,
                     {QStringLiteral("Good news all round."), QStringLiteral("News Flash!"),
                      QStringLiteral("Update in progress."), QStringLiteral("Happy Days."),
                      QStringLiteral("Update check failed."),
                      QStringLiteral("This copy does not update itself."),
                      QStringLiteral("Update address not secure.")}},
                    {update->Label1,
                     {QStringLiteral("There is new version and this update is free for you, cool huh?  "
                                     "Click the link to install the latest update"),
                      QStringLiteral("Velbo Desktop has an awesome new upgrade, check out the link for "
                                     "more details."),
                      QStringLiteral("An update was found and is being downloaded.  Please check back in "
                                     "a minute."),
                      QStringLiteral("It's all good, You are up to date and world peace is around the "
                                     "corner."),
                      QStringLiteral("The update server could not be reached, so we could not tell "
                                     "whether a newer version is out. Please check your connection and "
                                     "try again later."),
                      QStringLiteral("Velbo Desktop updates itself only when it runs from a Velbo bundle. "
                                     "Please install newer versions the same way as this copy."),
                      QStringLiteral("Updates are fetched only over HTTPS, and the update address is "
                                     "not: ") +
                          longAddress +
                          QStringLiteral(". Please correct the VELBO_SECURE_SERVICE_URL setting.")}},
                    {update->Label2,
                     {QStringLiteral("Launch Installer"),
                      QStringLiteral("https://www.velbo.com/velbodesktop/upgrade")}},
                    {update->Label3, {QStringLiteral("You're running version ") + App::shortVersion()}},
                })
                .join('\n')
                .toStdString(),
            "");
        delete update;
    }
}

TEST_F(TextsFit, ListRowsPaintEachLineWithinItsRowAndElideALongFileName) {
    // The longest a row takes: a file name people give, and the largest picture a JPEG can hold.
    const QString longName =
        QStringLiteral("Henderson & Okafor Wedding, Lakeside - Spread 14 (final retouch).jpg");
    const QString shortName = QStringLiteral("07.jpg");
    const QString largest = QStringLiteral("65535x65535px");
    const QString ellipsis = QStringLiteral("\u2026");
    // A short name stands whole; a long one is cut at a letter and ends in the ellipsis.
    const auto checkLines = [&](const QList<QStringList>& lines, const QStringList& names,
                                const QStringList& sizes) {
        ASSERT_EQ(lines.size(), names.size());
        for (qsizetype row = 0; row < names.size(); ++row) {
            SCOPED_TRACE(names[row].toStdString());
            ASSERT_EQ(lines[row].size(), 2) << lines[row].join('|').toStdString();
            if (names[row] == longName) {
                EXPECT_TRUE(lines[row][0].endsWith(ellipsis)) << lines[row][0].toStdString();
                EXPECT_TRUE(longName.startsWith(lines[row][0].chopped(1))) << lines[row][0].toStdString();
            } else {
                EXPECT_EQ(lines[row][0], names[row]);
            }
            EXPECT_EQ(lines[row][1], sizes[row]);
        }
    };
    {
        SCOPED_TRACE("New Album pane");
        QTest::mouseClick(window->QzButtonNewAlbum1, Qt::LeftButton);
        ASSERT_TRUE(window->CCCreateAlbum1->isVisible());
        SpreadListBox* list = window->CCCreateAlbum1->Listbox1;
        list->appendRow(QStringLiteral("/spreads/") + longName, largest, QImage());
        list->appendRow(QStringLiteral("/spreads/") + shortName, QStringLiteral("800x400px"), QImage());
        QList<QStringList> lines;
        const auto textColumn = [](const QRect& row) {
            return row.adjusted(SpreadListBox::thumbnailColumnWidth, 0, 0, 0);
        };
        EXPECT_EQ(overflowingRows(list, textColumn, lines).join('\n').toStdString(), "");
        checkLines(lines, {longName, shortName}, {largest, QStringLiteral("800x400px")});
        // As the pane shows a list with rows: without its drop hint.
        window->CCCreateAlbum1->CanvasDrop->hide();
        window->CCCreateAlbum1->LabelDropHere->hide();
        saveForPeople(window->CCCreateAlbum1, "rows_new_album.png");
    }
    {
        SCOPED_TRACE("replace spreads");
        auto* dialog = new WindowReplaceAllSpreads(window);
        const auto closeDialog = qScopeGuard([dialog] { delete dialog; });
        dialog->show();
        dialog->Listbox1->AddRow({QString(), longName, largest});
        dialog->Listbox1->AddRow({QString(), shortName, QStringLiteral("800x400px")});
        dialog->Listboxexisting->AddRow(
            {QString(), QStringLiteral("Spread 200"), QStringLiteral("65535x65535")});
        for (ReplaceListBox* list : {dialog->Listbox1, dialog->Listboxexisting}) {
            SCOPED_TRACE(list->objectName().toStdString());
            QList<QStringList> lines;
            const auto nameColumn = [list](const QRect& row) { return list->columnRect(row, 1); };
            EXPECT_EQ(overflowingRows(list, nameColumn, lines).join('\n').toStdString(), "");
            if (list == dialog->Listbox1)
                checkLines(lines, {longName, shortName}, {largest, QStringLiteral("800x400px")});
            else
                checkLines(lines, {QStringLiteral("Spread 200")}, {QStringLiteral("65535x65535")});
        }
        dialog->CanvasDrop1->hide();
        dialog->LabelDropHere1->hide();
        saveForPeople(dialog, "rows_replace_spreads.png");
    }
}
} // namespace
