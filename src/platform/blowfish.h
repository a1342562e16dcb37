#pragma once

#include <optional>

#include <QByteArray>

/// Blowfish (ECB, PKCS#7 padding) under a text key.
QByteArray blowfishEncrypt(const QByteArray& key, const QByteArray& plain);
/// nullopt when the data is not whole blocks or its padding does not check out.
std::optional<QByteArray> blowfishDecrypt(const QByteArray& key, const QByteArray& cipher);
