// Failures: their kind, their number and the stack where they were raised.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include "failure.h"

namespace {

// noinline keeps this frame on the stack, so stacks taken with different skip counts can be
// compared. frames goes straight to currentStack.
[[gnu::noinline]] std::vector<std::string> stackSkipping(int frames) {
    auto stack = currentStack(frames);
    asm volatile("" ::: "memory"); // keeps this frame from becoming a tail call
    return stack;
}

// True if any line contains text as a substring, and false for an empty list.
bool anyLineContains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

} // namespace

TEST(Failure, KeepsMessageNumberAndDynamicTypeName) {
    struct Case {
        std::string expectedType;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"Failure", [] { throw Failure("plain", 1); }},
        {"IOError", [] { throw IOError("plain", 1); }},
        {"OutOfBoundsError", [] { throw OutOfBoundsError("plain", 1); }},
        {"std::runtime_error", [] { throw std::runtime_error("plain"); }},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            FAIL() << "nothing thrown";
        } catch (const std::exception& error) {
            // The name must be the dynamic type. IOError and OutOfBoundsError caught as
            // std::exception still report their own names, and a standard exception reports its
            // qualified name.
            EXPECT_EQ(failureTypeName(error), c.expectedType);
            EXPECT_STREQ(error.what(), "plain");
            // Only Failure and its subclasses carry an error number, so std::runtime_error skips
            // this check.
            if (const auto* failure = dynamic_cast<const Failure*>(&error)) {
                EXPECT_EQ(failure->errorNumber(), 1);
            }
        }
    }
}

TEST(Failure, RecordsTheStackWithReadableNames) {
    // Raised from an event handler, so that the stack runs through Qt's exported (named) functions.
    std::vector<std::string> stack;
    // Queued, so the lambda runs only from processEvents below, inside Qt's event dispatch.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                throw NilObjectError("no window");
            } catch (const Failure& failure) {
                stack = failure.stack();
            }
        },
        Qt::QueuedConnection);
    QCoreApplication::processEvents();

    ASSERT_FALSE(stack.empty());
    EXPECT_TRUE(anyLineContains(stack, "QCoreApplication::notifyInternal2(QObject*, QEvent*)"));
    // No mangled prefix may remain: names in the stack must be demangled.
    EXPECT_FALSE(anyLineContains(stack, "_ZN16QCoreApplication")) << "left mangled";
}

TEST(Failure, CurrentStackSkipsTheFramesAskedFor) {
    const auto full = stackSkipping(0);
    const auto skipped = stackSkipping(1);
    // Both calls share every frame from the caller's caller outward.
    ASSERT_GE(full.size(), 3u);
    // Skipping one more frame must drop exactly one entry, so the sizes differ by one.
    ASSERT_EQ(skipped.size() + 1, full.size());
    // Offset by one: from full[2] and skipped[1] outward the lists must match entry for entry. The
    // leading entries are left out of the comparison.
    EXPECT_TRUE(std::equal(full.begin() + 2, full.end(), skipped.begin() + 1));
}
