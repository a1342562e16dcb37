#pragma once

#include <QString>

/// The hosts the program talks to: compiled-in defaults, overridden by the environment
/// (VELBO_SERVICE_URL, VELBO_SECURE_SERVICE_URL, VELBO_IMAGE_URL, VELBO_WEB_URL, VELBO_CA_FILE).
/// URLs carry their scheme; the host URLs have no trailing "/", the album page URL keeps its own.
namespace Config {
/// The maker's web host, for the form scripts.
QString serviceUrl();
/// The same host as it must be reached over HTTPS, for the approval read and the update files.
QString secureServiceUrl();
QString imageUrl();
QString webUrl();
/// An extra certificate file to trust for HTTPS; empty when none is configured.
QString caFile();

/// Whether the program may talk to this address: https with a host, or plain http to this computer
/// only (the local service of tests and development).
bool isSecureAddress(const QString& url);
/// The first of the host variables whose address isSecureAddress refuses; "" when every host may be
/// used. Every host gets a password, the clients' pictures or the link that clients are sent.
QString insecureHostVariable();
} // namespace Config
