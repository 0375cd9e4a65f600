#pragma once
// Cash arithmetic: done in 64 bits, kept within the 32-bit range of the store.
#include <cstdint>
#include <limits>

namespace cash {

inline int32_t add(int32_t balance, int64_t amount) {
    int64_t sum = int64_t(balance) + amount;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(sum);
}

}  // namespace cash
