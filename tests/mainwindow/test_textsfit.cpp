// Every label and button caption of every window fits the box its layout gives it.
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include "controlmaker.h"
#include "qzbutton.h"
#include "windowaddspread.h"
#include "windoweditalbumdetails.h"
#include "windowemailclient.h"
#include "windowemailtemplates.h"
#include "windowfixture.h"
#include "windowreplaceallspreads.h"
#include "windowsettings.h"
#include "windowupdate.h"

namespace {
/// What of a window's texts overflows its box, one line each; empty when all fit.
QStringList overflowing(QWidget* window) {
    QStringList found;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().trimmed().isEmpty())
            continue;
        const QRect box = label->contentsRect();
        const QFontMetrics metrics(label->font());
        const QSize needed = label->wordWrap()
                                 ? QSize(0, label->heightForWidth(box.width()))
                                 : QSize(metrics.horizontalAdvance(label->text()), metrics.height());
        if (needed.width() > box.width() || needed.height() > box.height()) {
            found << QStringLiteral("%1 \"%2\": needs %3x%4 in %5x%6")
                         .arg(label->objectName(), label->text())
                         .arg(needed.width())
                         .arg(needed.height())
                         .arg(box.width())
                         .arg(box.height());
        }
    }
    for (QzButton* button : window->findChildren<QzButton*>()) {
        if (button->Caption().isEmpty())
            continue;
        // The caption's largest size, with the face's rounded edge of two units either side.
        const QFontMetrics metrics(ControlMaker::textFont(14));
        if (metrics.horizontalAdvance(button->Caption()) > button->width() - 4 ||
            metrics.height() > button->height())
            found << button->objectName() + QStringLiteral(" caption \"") + button->Caption() + '"';
    }
    return found;
}

class TextsFit : public WindowTest {};

TEST_F(TextsFit, EveryWindowWithItsLongestTexts) {
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {"main window and New Album pane", [this]() -> QWidget* { return window; }},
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
        EXPECT_EQ(overflowing(shown).join('\n'), "");
        if (shown && shown != window)
            delete shown;
    }
}
} // namespace
