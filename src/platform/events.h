#pragma once

/// Lets events and the cooperative threads run for about milliseconds. On a cooperative thread it
/// yields to the main thread instead, since a fiber never runs an event loop of its own.
void letEventsRun(int milliseconds);

/// One pass of a wait loop: on the main thread, process pending events (when withEvents) and give
/// the cooperative threads a slice; on a fiber, yield to the main thread. A failure that ends a
/// thread meanwhile is not thrown here but from the event loop (see CoopThread::FailureRoute).
void waitPass(bool withEvents);

/// Lets the windows catch up without letting anything act: pending layout and repaint work and the
/// window system's other events (exposure, resizing) are handled, while user input stays queued
/// for later and no timer fires. Does nothing on a cooperative thread.
void letWindowsRepaint();
