#pragma once

#include <functional>

#include <QString>

class QObject;

namespace testsupport {
/// Longer than any step of a test honestly takes, even under a sanitizer on a slow machine whose
/// cores are all busy: a wait bounded by this only ends a hang.
constexpr int hangMs = 120'000;
/// A request time-out that only a hang reaches, for requests whose own time-out is not under test.
constexpr int hangSeconds = hangMs / 1000;
/// What a busy machine may add to a step that a test times from above: a product's own time-out
/// plus this still tells that time-out apart from a missing one or one far off its value.
constexpr int slackMs = 20'000;

/// Runs the event loop until done() is true; false when the hang bound passed first.
bool waitUntil(const std::function<bool()>& done, int hangBoundMs = hangMs);
/// Runs the event loop for milliseconds, for a check that something does not happen where no
/// event marks the moment it would have: a busy machine only makes such a check weaker.
void runEventsFor(int milliseconds);
/// Runs the event loop until a timer started now for milliseconds has fired. Qt fires due timers
/// in the order of their deadlines, so every timer due earlier has fired by then: a check that a
/// timer stayed silent holds however busy the machine is.
void waitPastTimers(int milliseconds);
/// Runs action once, from the event loop, on the first pass on which ready() is true: for acting
/// in the middle of a blocking call once it has reached a state, rather than after a guessed
/// delay. Nothing runs once context is gone.
void whenReady(QObject* context, std::function<bool()> ready, std::function<void()> action);
/// The folder that tests use as the user's configuration folder.
QString configHome();
} // namespace testsupport
