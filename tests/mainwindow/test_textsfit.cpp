// Every label, caption, cue and painted message of every window fits the box its layout gives it,
// with the longest texts each can show.
#include <functional>

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "app.h"
#include "cccreatealbum.h"
#include "controlmaker.h"
#include "qzbutton.h"
#include "qzcyborgbutton.h"
#include "qzradiobox.h"
#include "qztextfield.h"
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

/// Opened as at a first start, which places the New Album pane and the placard, then signed in,
/// so that the New Album pane opens.
class TextsFit : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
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
} // namespace
