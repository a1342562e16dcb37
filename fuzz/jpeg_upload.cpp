// The upload road: a file decoded, turned upright and scaled to the upload width.
#include "fuzzsupport.h"
#include "jpegcodec.h"
#include "moduleimage.h"

namespace {
constexpr qint64 uploadWidth = 2048;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file =
        fuzzsupport::writeScratchFile(QStringLiteral("upload.jpg"), fuzzsupport::bytesOf(data, size));
    const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(file, uploadWidth);
    FUZZ_CHECK(import.has_value());
    if (import->Picture.isNull())
        return 0;
    const QImage& picture = import->Picture;
    // Within the rounding of the decoder's reduced size.
    FUZZ_CHECK(std::abs(picture.width() - uploadWidth) <= 2);
    // However tall the file, what goes out stays within what a decode may give.
    FUZZ_CHECK(picture.height() <= jpegcodec::maxSide);
    FUZZ_CHECK(jpegcodec::withinBounds(picture.width(), picture.height()));
    return 0;
}
