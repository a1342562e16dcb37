#pragma once

/// Lets pending events run for about milliseconds. On a cooperative thread it yields to the main
/// thread instead, since a fiber never runs an event loop of its own.
void letEventsRun(int milliseconds);

/// One pass of a wait loop: on the main thread, process pending events (when withEvents) and give
/// the cooperative threads a slice; on a fiber, yield to the main thread.
void waitPass(bool withEvents);
