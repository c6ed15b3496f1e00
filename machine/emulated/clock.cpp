#include "machine/emulated/clock.h"

#include <thread>

namespace emulated {

namespace {

// When the host falls further behind than this (a suspended terminal, a slow front end), the
// emulated time stops trying to catch up and carries on from the present.
constexpr auto kMaxLag = std::chrono::milliseconds(100);

}  // namespace

void VirtualClock::WaitUntil(uint64_t tick) {
    if (tick > now_) now_ = tick;
}

RealClock::RealClock()
    : origin_(std::chrono::steady_clock::now()),
      waiter_([](TimePoint deadline) { std::this_thread::sleep_until(deadline); }) {}

void RealClock::SetWaiter(Waiter waiter) { waiter_ = std::move(waiter); }

RealClock::TimePoint RealClock::RealTime(uint64_t tick) const {
    // Whole seconds and the rest apart, so that the product cannot overflow.
    auto seconds = std::chrono::seconds(tick / kTicksPerSecond);
    auto rest = std::chrono::nanoseconds((tick % kTicksPerSecond) * 1000000000 / kTicksPerSecond);
    return origin_ + seconds + rest;
}

void RealClock::WaitUntil(uint64_t tick) {
    if (tick <= now_) return;
    TimePoint deadline = RealTime(tick);
    TimePoint present = std::chrono::steady_clock::now();
    if (present - deadline > kMaxLag) {
        origin_ += present - deadline;
    } else if (present < deadline) {
        waiter_(deadline);
    }
    now_ = tick;
}

}  // namespace emulated
