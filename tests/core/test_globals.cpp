/*
 * Tests stand-alone helpers with no App object: PWencryption's round trip and its rejected inputs,
 * ScreenIndex choosing a screen for a window rectangle, and ScreenIndexOfPoint at screen edges. It
 * also checks that MainMenuBar::instance returns one bar with its menus, entries and shortcuts in
 * order. The last test covers FileTypes1's jpeg type and its extension matching.
 */
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "filetypes1.h"
#include "globals.h"
#include "mainmenubar.h"
#include "textutil.h"

namespace {
TEST(PWencryption, RoundTripKeepsBlanksAndUnicode) {
    // The mode is matched in any letter case. Blanks are kept, so the padded password encrypts to
    // something other than the trimmed one and decrypts back with its blanks.
    const QString stored = Globals::PWencryption("  pässwörd €  ", "encrypt");
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, Globals::PWencryption("pässwörd €", "ENCRYPT"));
    EXPECT_EQ(Globals::PWencryption(stored, "Decrypt"), QString::fromUtf8("  pässwörd €  "));
}

TEST(PWencryption, LongOutputIsBrokenInto76CharacterLines) {
    // Output is broken into 76-character lines joined by CRLF, and decryption accepts the broken
    // text.
    const QString stored = Globals::PWencryption(QString(100, QLatin1Char('p')), "encrypt");
    const QStringList lines = stored.split("\r\n");
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(Globals::PWencryption(stored, "decrypt"), QString(100, QLatin1Char('p')));
}

TEST(PWencryption, BadInputGivesEmptyText) {
    const QString stored = Globals::PWencryption("secret", "encrypt");
    // Empty text, an empty or unknown mode, a mode with a leading blank, non-base64 text, wrong
    // block sizes, bad padding and truncated output all give empty text.
    const std::pair<QString, QString> cases[] = {
        {"", "encrypt"},
        {"", "decrypt"},
        {"secret", ""},
        {"secret", "scramble"},
        {"secret", " encrypt"},
        {"not base64 at all!", "decrypt"},
        {base64Lines("1234567", 0), "decrypt"},          // not whole blocks
        {base64Lines("12345678abcdefgh", 0), "decrypt"}, // padding does not check out
        {stored.left(stored.size() - 4), "decrypt"},     // cut short
    };
    for (const auto& [text, mode] : cases)
        EXPECT_EQ(Globals::PWencryption(text, mode), "") << text.toStdString() << " / " << mode.toStdString();
}

struct ScreenCase {
    const char* name;
    QRect window;
    int frameType;
    QList<QRect> screens;
    // The index of the chosen screen in screens, or -1 when none is chosen.
    qint64 expected;
};

class ScreenIndex : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenIndex, PicksTheScreenHoldingMostOfTheWindow) {
    const ScreenCase& c = GetParam();
    EXPECT_EQ(Globals::ScreenIndex(c.window, c.frameType, c.screens), c.expected);
}

// Two 1000 by 800 screens side by side, meeting at x = 1000.
const QList<QRect> twoScreens = {QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800)};

// A window at 902 with width 200 covers 98 pixels of the first screen and 102 of the second, so
// index 1 wins. At 900 the split is 100 each: frame type 0 settles the tie by a point of the
// window, and 1 takes the first listed screen. Three screens overlap by 200, 200 and 100, giving
// index 0. Zero width gives -1 even though x 10 lies on a screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenIndex,
    ::testing::Values(ScreenCase{"ZeroWidth", QRect(10, 10, 0, 100), 0, twoScreens, -1},
                      ScreenCase{"Outside", QRect(5000, 5000, 100, 100), 0, twoScreens, -1},
                      ScreenCase{"MostlyOnSecond", QRect(902, 0, 200, 100), 0, twoScreens, 1},
                      ScreenCase{"TieDocumentWindowPointRule",
                                 QRect(900, 0, 200, 100),
                                 0,
                                 {QRect(1000, 0, 1000, 800), QRect(0, 0, 1000, 800)},
                                 1},
                      ScreenCase{"TieOtherWindowFirstScreen",
                                 QRect(900, 0, 200, 100),
                                 1,
                                 {QRect(1000, 0, 1000, 800), QRect(0, 0, 1000, 800)},
                                 0},
                      ScreenCase{
                          "ThreeScreensLargestOverlap",
                          QRect(800, 0, 500, 100),
                          0,
                          {QRect(0, 0, 1000, 800), QRect(1000, 0, 200, 800), QRect(1200, 0, 1000, 800)},
                          0}),
    [](const auto& info) { return std::string(info.param.name); });

// x = 1000 lies on both screens and goes to the first listed; x = 1001 lies only on the second,
// and a point left of both gives -1.
TEST(ScreenIndexOfPoint, SharedEdgeBelongsToTheFirstScreen) {
    EXPECT_EQ(Globals::ScreenIndexOfPoint(1000, 10, twoScreens), 0);
    EXPECT_EQ(Globals::ScreenIndexOfPoint(1001, 10, twoScreens), 1);
    EXPECT_EQ(Globals::ScreenIndexOfPoint(-1, 10, twoScreens), -1);
}

// The bar is one shared object; its top-level texts come in order, and Help has no ampersand.
TEST(MainMenuBar, IsOneBarWithTheMenusInOrder) {
    MainMenuBar* bar = MainMenuBar::instance();
    ASSERT_EQ(bar, MainMenuBar::instance());
    QStringList menus;
    for (QAction* action : bar->actions())
        menus << action->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "Help"}));

    auto* edit = bar->findChild<QMenu*>("EditMenu");
    ASSERT_TRUE(edit);
    QStringList entries;
    for (QAction* action : edit->actions())
        entries << (action->isSeparator() ? QString("-")
                                          : action->text() + "|" + action->shortcut().toString());
    // Delete has no shortcut, so its entry ends at the bar.
    EXPECT_EQ(entries, QStringList({"&Undo|Ctrl+Z", "-", "Cu&t|Ctrl+X", "&Copy|Ctrl+C", "&Paste|Ctrl+V",
                                    "&Delete|", "-", "Select &All|Ctrl+A"}));
    EXPECT_EQ(bar->item("FileQuit")->shortcut().toString(), "Ctrl+Q");
    EXPECT_TRUE(bar->item("FileLogout"));
    EXPECT_TRUE(bar->item("HelpSoftwareUpdate"));
}

// mimeType is empty even though toString gives "image/jpeg". Matching is case-insensitive and on
// the whole last extension only, so "a.jpg.txt" and a bare "jpg" give no type. The dialog filter
// lists the extensions alphabetically.
TEST(FileTypes1, JpegMatchesItsFourExtensions) {
    const FileType& jpeg = FileTypes1::Jpeg();
    EXPECT_EQ(jpeg.toString(), "image/jpeg");
    EXPECT_TRUE(jpeg.mimeType.isEmpty());
    for (const char* name : {"a.jpg", "b.JPEG", "c.jfif", "d.jpe"})
        EXPECT_EQ(FileTypes1::typeOf(name), "image/jpeg") << name;
    for (const char* name : {"a.png", "jpg", "a.jpg.txt", ""})
        EXPECT_EQ(FileTypes1::typeOf(name), "") << name;
    EXPECT_EQ(jpeg.dialogFilter(), "image/jpeg (*.jfif *.jpe *.jpeg *.jpg)");
}
} // namespace
