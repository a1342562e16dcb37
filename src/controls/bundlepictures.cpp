/*
 * Loads the application's pictures from the resources linked in under ":/bundle/" and keeps them
 * in one process-wide cache. loadBundlePicture, with "x2" appended at scale 2, goes through a
 * static BundlePictureCache whose loader is readBundleResource. The cache maps the name through
 * bundleFileName before loading, and readBundleResource adds ".png" where it is missing, so both
 * spellings reach the same resource. Failed loads are logged and give a null image that is not
 * kept.
 */
#include "bundlepictures.h"

#include <QImageReader>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcControls, "velbo.controls")

BundlePictureCache::BundlePictureCache(Loader loader) : m_loader(std::move(loader)) {}

QImage BundlePictureCache::picture(const QString& name) {
    // A hit hands back the kept QImage, which shares its pixel data with the cached one instead of
    // decoding again.
    const auto kept = m_slots.constFind(name);
    if (kept != m_slots.constEnd())
        return *kept;
    QImage loaded;
    // A picture is decoration: whatever goes wrong while reading it, the control draws without it.
    try {
        // The loader is any callable, so it may throw; loaded then stays null.
        loaded = m_loader(bundleFileName(name));
    } catch (const std::exception& error) {
        qCWarning(lcControls) << "bundle picture" << name << "failed to load:" << error.what();
    } catch (...) {
        qCWarning(lcControls) << "bundle picture" << name << "failed to load";
    }
    // Only non-null pictures are kept, so a missing one goes back to the loader, and logs again,
    // on every call.
    if (!loaded.isNull())
        m_slots.insert(name, loaded);
    return loaded;
}

// Built once on the first call; every caller gets a reference to the same list.
const QStringList& bundlePictureNames() {
    static const QStringList names = {
        QStringLiteral("albumnavdelete"),
        QStringLiteral("albumnavdeletex2"),
        QStringLiteral("albumnavedit"),
        QStringLiteral("albumnavemail"),
        QStringLiteral("approvespread"),
        QStringLiteral("desertscene"),
        QStringLiteral("dravkoicon"),
        QStringLiteral("dropdowndark"),
        QStringLiteral("dropdowndarkx2"),
        QStringLiteral("dropdownlight"),
        QStringLiteral("dropdownlightx2"),
        QStringLiteral("dropspreadhere"),
        QStringLiteral("dropspreadherex2"),
        QStringLiteral("errorwarning"),
        QStringLiteral("greycancel"),
        QStringLiteral("greycancelx2"),
        QStringLiteral("greylaunch"),
        QStringLiteral("greyno"),
        QStringLiteral("greynox2"),
        QStringLiteral("greyok"),
        QStringLiteral("greyokx2"),
        QStringLiteral("greysend"),
        QStringLiteral("greysendx2"),
        QStringLiteral("greysendemail"),
        QStringLiteral("greyupdate"),
        QStringLiteral("greyupdatex2"),
        QStringLiteral("greyyes"),
        QStringLiteral("greyyesx2"),
        QStringLiteral("launchinstaller1"),
        QStringLiteral("navalbums"),
        QStringLiteral("navdarkalbums"),
        QStringLiteral("navdarknewalbum"),
        QStringLiteral("navnewalbum"),
        QStringLiteral("notification"),
        QStringLiteral("replacespread"),
        QStringLiteral("spreadnavadd"),
        QStringLiteral("spreadnavaddx2"),
        QStringLiteral("spreadnavdelete"),
        QStringLiteral("spreadnavdeletex2"),
        QStringLiteral("spreadnavreplaceall"),
        QStringLiteral("spreadnavreplaceallx2"),
        QStringLiteral("spreadreorder"),
        QStringLiteral("Velbo64"),
        QStringLiteral("velbologo"),
        QStringLiteral("velbologox2"),
        QStringLiteral("velboitbutton"),
        QStringLiteral("velboitbuttonx2"),
    };
    return names;
}

QString bundleFileName(const QString& name) {
    static const QStringList withExtension = {QStringLiteral("velbologo"), QStringLiteral("velbologox2"),
                                              QStringLiteral("greysend"), QStringLiteral("greysendx2")};
    // Only these four names become "name.png"; any other passes through, so "greyok" stays
    // "greyok".
    if (withExtension.contains(name))
        return name + QStringLiteral(".png");
    return name;
}

QImage readBundleResource(const QString& fileName) {
    // Every bundle file is stored as a PNG; most names are asked for without the extension.
    const QString stored =
        fileName.endsWith(QStringLiteral(".png")) ? fileName : fileName + QStringLiteral(".png");
    QImageReader reader(QStringLiteral(":/bundle/") + stored);
    QImage image = reader.read();
    // The reader's error string gives the cause; the null image is still returned.
    if (image.isNull())
        qCWarning(lcControls) << "no bundle picture" << fileName << reader.errorString();
    return image;
}

QImage loadBundlePicture(const QString& name) {
    // Pictures are drawn on the GUI thread only, so the one cache needs no lock.
    static BundlePictureCache cache(readBundleResource);
    return cache.picture(name);
}

QImage loadBundlePicture(const QString& name, int scale) {
    // Any scale other than 2 loads the plain name: ("greyok", 2) loads "greyokx2", while
    // ("greyok", 1) or ("greyok", 3) loads "greyok".
    return loadBundlePicture(scale == 2 ? name + QStringLiteral("x2") : name);
}
