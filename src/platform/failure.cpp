// Failures that carry the call stack of the place that raised them.
#include "failure.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>
#include <execinfo.h>

namespace {

constexpr int kMaxFrames = 64;

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

/// The readable form of a mangled name; the name itself when it does not demangle.
std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, FreeDeleter> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status));
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

/// backtrace_symbols gives "module(mangled+offset) [address]"; the mangled part is made readable.
std::string readableFrame(const std::string& frame) {
    const auto open = frame.find('(');
    const auto end = frame.find_first_of("+)", open == std::string::npos ? 0 : open);
    if (open == std::string::npos || end == std::string::npos || end == open + 1)
        return frame;
    const std::string symbol = frame.substr(open + 1, end - open - 1);
    return frame.substr(0, open + 1) + demangled(symbol.c_str()) + frame.substr(end);
}

} // namespace

Failure::Failure(const std::string& message, int errorNumber)
    : std::runtime_error(message), m_errorNumber(errorNumber), m_stack(currentStack(1)) {}

[[gnu::noinline]] std::vector<std::string> currentStack(int skipFrames) {
    void* addresses[kMaxFrames];
    const int count = backtrace(addresses, kMaxFrames);
    // Our caller is the frame holding our return address; looking for it rather than counting
    // copes with the extra frames that sanitizers' backtrace wrappers add.
    const void* caller = __builtin_return_address(0);
    int first = 1;
    for (int i = 0; i < count; ++i) {
        if (addresses[i] == caller) {
            first = i;
            break;
        }
    }
    std::unique_ptr<char*, FreeDeleter> symbols(backtrace_symbols(addresses, count));
    std::vector<std::string> frames;
    if (!symbols)
        return frames;
    for (int i = first + std::max(skipFrames, 0); i < count; ++i)
        frames.push_back(readableFrame(symbols.get()[i]));
    return frames;
}

std::string failureTypeName(const std::exception& error) {
    return demangled(typeid(error).name());
}
