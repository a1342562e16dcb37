#pragma once

#include <functional>

#include <QString>

namespace testsupport {
/// Runs the event loop until done() is true or timeoutMs passes; returns done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
/// The folder that tests use as the user's configuration folder.
QString configHome();
} // namespace testsupport
