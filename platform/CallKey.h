#pragma once
// The key of a component's delayed call: which member function it runs.
#include <array>
#include <cstring>

namespace ts {

// Identifies a member function for cancelling delayed calls.
struct CallKey {
    std::array<unsigned char, 16> bytes{};
    bool operator==(const CallKey&) const = default;
    template <class T>
    static CallKey of(void (T::*fn)()) {
        static_assert(sizeof(fn) <= 16);
        CallKey k;
        std::memcpy(k.bytes.data(), &fn, sizeof(fn));
        return k;
    }
};

}  // namespace ts
