#pragma once

#include <optional>

#include <QByteArray>

/// Blowfish (ECB, PKCS#7 padding) under the key's bytes as they are (1 to 56 bytes); empty when
/// the key is refused.
QByteArray blowfishEncrypt(const QByteArray& key, const QByteArray& plain);
/// nullopt when the data is not whole blocks or its padding does not check out.
std::optional<QByteArray> blowfishDecrypt(const QByteArray& key, const QByteArray& cipher);
