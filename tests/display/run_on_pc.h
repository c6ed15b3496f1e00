// Runs a piece of test code as a program on a session's emulated PC.
#pragma once

#include <functional>

#include "host/session.h"

namespace testing_pc {

inline std::function<void()>& Body() {
    static std::function<void()> body;
    return body;
}

// The body runs with the PC installed, after the program data is zeroed; returns the exit code.
inline int RunOn(host::Session& session, std::function<void()> body) {
    Body() = std::move(body);
    return session.Run([] { Body()(); });
}

}  // namespace testing_pc
