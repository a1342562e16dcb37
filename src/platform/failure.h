#pragma once

#include <stdexcept>
#include <string>
#include <vector>

/// The program's own failures. Each records the call stack where it was raised, for the crash
/// report; the subclasses are the kinds that methods catch locally.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, int errorNumber = 0);
    int errorNumber() const { return m_errorNumber; }
    const std::vector<std::string>& stack() const { return m_stack; }

private:
    int m_errorNumber;
    std::vector<std::string> m_stack;
};

class NilObjectError : public Failure {
    using Failure::Failure;
};
class OutOfBoundsError : public Failure {
    using Failure::Failure;
};
class IOError : public Failure {
    using Failure::Failure;
};
class UnsupportedOperationError : public Failure {
    using Failure::Failure;
};
class OutOfMemoryError : public Failure {
    using Failure::Failure;
};

/// The current call stack as text lines, innermost first.
std::vector<std::string> currentStack(int skipFrames = 0);
/// The readable class name of an exception object.
std::string failureTypeName(const std::exception& error);
