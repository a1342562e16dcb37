// The bundle pictures: loading by name, the cache, and the art's sizes and faces.
#include <stdexcept>

#include <QSet>

#include <gtest/gtest.h>

#include "bundlepictures.h"

namespace {

// Any non-null picture will do here, because the cache tests look only at null-ness, cache keys
// and load counts.
QImage solid(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

/// A bundle whose files can be added and broken while a test runs; it records every load.
struct FakeBundle {
    // File names that load; any other name gives a null image.
    QSet<QString> present;
    // When set, every load throws after it has been recorded in loads.
    bool throwing = false;
    // Each file name asked of the loader, in order, including loads that fail or throw.
    QStringList loads;

    // The lambda captures this, so the bundle must outlive any cache built from it.
    BundlePictureCache::Loader loader() {
        return [this](const QString& fileName) {
            loads << fileName;
            if (throwing)
                throw std::runtime_error("unreadable");
            return present.contains(fileName) ? solid(4, 4) : QImage();
        };
    }
};

// A name maps to its file name. For most names here that adds .png, while greyok and greysendemail
// stay bare. The second request must come from the cache: one load, and both images share one
// cache key.
TEST(BundlePictureCache, LoadsOnceByItsFileNameAndKeepsTheSamePicture) {
    struct Case {
        const char* name;
        const char* fileName;
    };
    for (const Case& c : {Case{"greyok", "greyok"}, Case{"velbologo", "velbologo.png"},
                          Case{"velbologox2", "velbologox2.png"}, Case{"greysend", "greysend.png"},
                          Case{"greysendx2", "greysendx2.png"}, Case{"greysendemail", "greysendemail"}}) {
        FakeBundle bundle;
        bundle.present << QString::fromLatin1(c.fileName);
        BundlePictureCache cache(bundle.loader());
        const QImage first = cache.picture(QString::fromLatin1(c.name));
        const QImage second = cache.picture(QString::fromLatin1(c.name));
        ASSERT_FALSE(first.isNull()) << c.name;
        // Equal cache keys mean the same shared image data, not just equal pixels.
        EXPECT_EQ(first.cacheKey(), second.cacheKey()) << c.name;
        EXPECT_EQ(bundle.loads, QStringList{QString::fromLatin1(c.fileName)}) << c.name;
    }
}

// greyokx2 is not derived from greyok. Each name costs its own load.
TEST(BundlePictureCache, APictureAndItsPartnerLoadIndependently) {
    FakeBundle bundle;
    bundle.present << QStringLiteral("greyok") << QStringLiteral("greyokx2");
    BundlePictureCache cache(bundle.loader());
    cache.picture(QStringLiteral("greyok"));
    EXPECT_EQ(bundle.loads, QStringList{QStringLiteral("greyok")});
    cache.picture(QStringLiteral("greyokx2"));
    EXPECT_EQ(bundle.loads, (QStringList{QStringLiteral("greyok"), QStringLiteral("greyokx2")}));
}

// A null result is not kept. Two misses make two loads. Once the file appears, the third load
// succeeds, and later requests come from the cache, so the count stays at 3.
TEST(BundlePictureCache, AMissingPictureIsAbsentAndTriedAgainUntilItLoads) {
    FakeBundle bundle;
    BundlePictureCache cache(bundle.loader());
    EXPECT_TRUE(cache.picture(QStringLiteral("greyok")).isNull());
    EXPECT_TRUE(cache.picture(QStringLiteral("greyok")).isNull());
    EXPECT_EQ(bundle.loads.size(), 2);

    bundle.present << QStringLiteral("greyok");
    const QImage found = cache.picture(QStringLiteral("greyok"));
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(cache.picture(QStringLiteral("greyok")).cacheKey(), found.cacheKey());
    EXPECT_EQ(bundle.loads.size(), 3);
}

// The cache catches the loader's exception and returns a null image. Because that result is not
// kept, the next request loads again, giving 2 loads.
TEST(BundlePictureCache, ALoadThatThrowsGivesNoPictureAndIsTriedAgain) {
    FakeBundle bundle;
    bundle.present << QStringLiteral("greyok");
    bundle.throwing = true;
    BundlePictureCache cache(bundle.loader());
    QImage picture;
    EXPECT_NO_THROW(picture = cache.picture(QStringLiteral("greyok")));
    EXPECT_TRUE(picture.isNull());

    bundle.throwing = false;
    EXPECT_FALSE(cache.picture(QStringLiteral("greyok")).isNull());
    EXPECT_EQ(bundle.loads.size(), 2);
}

// Runs against the real bundle through loadBundlePicture, whose repeated calls must return the
// same shared image.
TEST(BundlePictures, EveryNameLoadsAndEachPartnerIsTwiceItsPicture) {
    const QStringList& names = bundlePictureNames();
    ASSERT_EQ(names.size(), 47);
    int partners = 0;
    for (const QString& name : names) {
        const QImage picture = loadBundlePicture(name);
        ASSERT_FALSE(picture.isNull()) << qPrintable(name);
        EXPECT_EQ(loadBundlePicture(name).cacheKey(), picture.cacheKey()) << qPrintable(name);
        // A name ending in x2 is a double-resolution partner. Chopping those two characters must
        // name another listed picture, and the partner must be exactly twice that picture's size
        // in both dimensions.
        if (!name.endsWith(QStringLiteral("x2")))
            continue;
        ++partners;
        const QString single = name.chopped(2);
        ASSERT_TRUE(names.contains(single)) << qPrintable(name);
        EXPECT_EQ(picture.size(), loadBundlePicture(single).size() * 2) << qPrintable(name);
    }
    // The counts 47 and 15 pin the bundle's contents, so adding or removing a picture means
    // changing them here.
    EXPECT_EQ(partners, 15);
    // An unknown name gives a null image rather than an exception.
    EXPECT_TRUE(loadBundlePicture(QStringLiteral("nosuchpicture")).isNull());
}

TEST(BundlePictures, SizesFollowWhereThePicturesAreDrawn) {
    struct Case {
        const char* name;
        QSize size;
    };
    const Case cases[] = {
        {"dropdownlight", {9, 6}},         // the pop-up painter centres a 6-high arrow
        {"errorwarning", {64, 64}},        // the message box's icon canvas
        {"Velbo64", {64, 64}},             //
        {"desertscene", {525, 243}},       // the empty-account placard centres 525 x 243
        {"greyok", {120, 33}},             // dialog buttons
        {"greysend", {88, 33}},            // the send-comment button
        {"velbologo", {185, 30}},          // View Online
        {"velboitbutton", {140, 33}},      // Create Album
        {"albumnavdelete", {24, 21}},      // tool buttons
        {"spreadnavadd", {12, 12}},        //
        {"spreadnavreplaceall", {12, 12}}, //
        {"navalbums", {66, 60}},           // tabs, made at the tab's size so they sit exactly on it
        {"navdarkalbums", {66, 60}},       //
        {"navnewalbum", {84, 60}},         //
        {"navdarknewalbum", {84, 60}},     //
    };
    // Comparing whole QSize values checks width and height together, so a picture that is
    // transposed or one pixel off fails.
    for (const Case& c : cases)
        EXPECT_EQ(loadBundlePicture(QString::fromLatin1(c.name)).size(), c.size) << c.name;
}

TEST(BundlePictures, ButtonFacesAreOpaqueOverTheWholeFace) {
    const char* faces[] = {"albumnavdelete",
                           "albumnavdeletex2",
                           "albumnavedit",
                           "albumnavemail",
                           "greycancel",
                           "greycancelx2",
                           "greylaunch",
                           "greyno",
                           "greynox2",
                           "greyok",
                           "greyokx2",
                           "greysend",
                           "greysendx2",
                           "greysendemail",
                           "greyupdate",
                           "greyupdatex2",
                           "greyyes",
                           "greyyesx2",
                           "launchinstaller1",
                           "spreadnavadd",
                           "spreadnavaddx2",
                           "spreadnavdelete",
                           "spreadnavdeletex2",
                           "spreadnavreplaceall",
                           "spreadnavreplaceallx2",
                           "velbologo",
                           "velbologox2",
                           "velboitbutton",
                           "velboitbuttonx2"};
    for (const char* name : faces) {
        const QImage face =
            loadBundlePicture(QString::fromLatin1(name)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(face.isNull()) << name;
        // Counts pixels with alpha below 255. A face must have none, so any see-through pixel,
        // even at a corner, fails.
        int clear = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                clear += qAlpha(face.pixel(x, y)) < 255;
        EXPECT_EQ(clear, 0) << name;
    }
}

TEST(BundlePictures, AddButtonsShowPlusAndDeleteButtonsShowMinus) {
    // "spreadnavdelete" is the face of the add buttons and "spreadnavadd" that of the delete
    // buttons: the art follows the buttons, not the names.
    const QImage add = loadBundlePicture(QStringLiteral("spreadnavdeletex2"));
    const QImage remove = loadBundlePicture(QStringLiteral("spreadnavaddx2"));
    // A pixel counts as stroke when its grey level is above 200. The probe points are in the x2
    // pictures' own pixels: (8, 12) for the horizontal stroke and (12, 7) for the vertical one.
    const auto isWhite = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) > 200; };
    // Both have the horizontal stroke...
    EXPECT_TRUE(isWhite(add, 8, 12));
    EXPECT_TRUE(isWhite(remove, 8, 12));
    // ...only the add face has the vertical one.
    EXPECT_TRUE(isWhite(add, 12, 7));
    EXPECT_FALSE(isWhite(remove, 12, 7));
}

} // namespace
