#include "spreadsizecheck.h"

#include <optional>

namespace {
struct Size {
    qint64 width = 0;
    qint64 height = 0;
};

/// The value of the leading decimal digits, 0 when there are none.
qint64 leadingNumber(const QString& text) {
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

/// A well-formed size text splits at "x" into the width, the height followed by "p", and an empty
/// piece; nothing for any other text.
std::optional<Size> readSize(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (pieces.size() != 3)
        return std::nullopt;
    return Size{leadingNumber(pieces[0]), leadingNumber(pieces[1])};
}

enum class EndPage { Fails, FullSpread, HalfPage, Unchecked };

EndPage judgeEnd(const QString& text, const Size& reference) {
    const std::optional<Size> size = readSize(text);
    if (!size)
        return EndPage::Unchecked;
    if (size->height != reference.height)
        return EndPage::Fails;
    if (2 * size->width == reference.width)
        return EndPage::HalfPage;
    if (size->width == reference.width)
        return EndPage::FullSpread;
    return EndPage::Fails;
}

bool hasZeroSide(const QString& text) {
    const std::optional<Size> size = readSize(text);
    return size && (size->width == 0 || size->height == 0);
}
} // namespace

SpreadSizeCheck SpreadSizeCheck::check(const QStringList& texts) {
    SpreadSizeCheck result;
    // A file without a size would be uploaded as nothing, whatever the length of the list.
    for (const QString& text : texts) {
        if (hasZeroSide(text))
            return result;
    }
    const qsizetype n = texts.size();
    if (n <= 3) {
        result.passed = true;
        return result;
    }
    const QString& referenceText = texts[1];
    for (qsizetype i = 2; i <= n - 2; ++i) {
        if (texts[i] != referenceText)
            return result;
    }
    const std::optional<Size> reference = readSize(referenceText);
    if (!reference) {
        result.passed = true;
        return result;
    }
    const EndPage first = judgeEnd(texts.first(), *reference);
    if (first == EndPage::Fails)
        return result;
    const EndPage last = judgeEnd(texts.last(), *reference);
    if (last == EndPage::Fails)
        return result;
    result.padFirstSpread = first == EndPage::HalfPage;
    result.padLastSpread = last == EndPage::HalfPage;
    result.passed = true;
    return result;
}
