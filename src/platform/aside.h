#pragma once

#include <atomic>
#include <functional>

/// Runs work on a worker thread, and waits for it in passes (waitPass(false)): the other
/// cooperative threads, or on a fiber the main thread, go on meanwhile. For self-contained work such
/// as a download and the decode of its bytes; work must own what it touches (capture by value) and
/// must not touch widgets, the cooperative threads or anything else of the main thread. When the
/// waiting thread is killed, abandoned turns true and the work is left to end by itself; a failure
/// thrown by the work is thrown again here.
void runAside(std::function<void(const std::atomic<bool>& abandoned)> work);
