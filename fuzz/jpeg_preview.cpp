// The preview road: a dropped or opened file decoded at an eighth of its size and turned upright.
#include "fuzzsupport.h"
#include "jpegcodec.h"
#include "moduleimage.h"

namespace {
constexpr int previewReduction = 8;

// Rounds up, as the check expects a partial block to count: a side of 17 gives (17 + 7) / 8 = 3.
int eighth(int side) {
    return (side + previewReduction - 1) / previewReduction;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file =
        fuzzsupport::writeScratchFile(QStringLiteral("preview.jpg"), fuzzsupport::bytesOf(data, size));
    const std::optional<JpegImport> import = ModuleImage::importLowResolutionImage(file);
    // Any bytes, JPEG or not, must get an answer; a null picture then means nothing was decoded.
    FUZZ_CHECK(import.has_value());
    if (import->Picture.isNull())
        return 0;
    FUZZ_CHECK(jpegcodec::withinBounds(import->Width, import->Height));
    const QSize picture = import->Picture.size();
    const QSize upright(eighth(import->Width), eighth(import->Height));
    // Either orientation passes because turning upright may swap the sides: 100 by 40 gives 13 by
    // 5 or 5 by 13.
    FUZZ_CHECK(picture == upright || picture == upright.transposed());
    return 0;
}
