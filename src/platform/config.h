#pragma once

#include <QString>

/// The hosts the program talks to: compiled-in defaults, overridden by the environment
/// (VELBO_SERVICE_URL, VELBO_IMAGE_URL, VELBO_WEB_URL, VELBO_CA_FILE). URLs carry their scheme;
/// the two host URLs have no trailing "/", the album page URL keeps its own.
namespace Config {
QString serviceUrl();
QString imageUrl();
QString webUrl();
/// An extra certificate file to trust for HTTPS; empty when none is configured.
QString caFile();
} // namespace Config
