#pragma once

#include <functional>

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

/// Keeps the named pictures of the application bundle: each is loaded on first use and then kept
/// for good. A picture that cannot be loaded is absent (a null QImage) and is tried again at the
/// next call; loading never throws.
class BundlePictureCache final {
public:
    /// Loads one bundle file by its file name; returns a null image when there is none.
    using Loader = std::function<QImage(const QString& fileName)>;

    explicit BundlePictureCache(Loader loader);

    /// The picture of that name, or a null image. Once loaded, every call returns the same shared
    /// image without touching the loader.
    QImage picture(const QString& name);

private:
    Loader m_loader;
    QHash<QString, QImage> m_slots;
};

/// The 47 picture names the program knows: 32 pictures and 15 "x2" partners.
const QStringList& bundlePictureNames();

/// The bundle file a name loads: the name itself, except for four pictures stored with ".png".
QString bundleFileName(const QString& name);

/// Reads a bundle file from the resources linked into the program.
QImage readBundleResource(const QString& fileName);

/// The process-wide bundle picture of that name, or a null image when it is missing.
QImage loadBundlePicture(const QString& name);

/// The picture for drawing at a display scale: its "x2" partner at scale 2 (to be drawn at half its
/// pixel size), the picture itself otherwise.
QImage loadBundlePicture(const QString& name, int scale);
