// The recorded-run reader: bytes are read into a whole record or refused with a reason;
// nothing else escapes it, and a record read is written back to the same bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/Expect.h"
#include "vehicle/RunRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto r = ts::RunRecord::decode(bytes, why);
    if (!r) {
        FUZZ_EXPECT(!why.empty());
        return 0;
    }
    FUZZ_EXPECT(r->level >= 1 && r->level <= 100);
    FUZZ_EXPECT(r->frameTimes.size() == r->controls.size());
    for (double dt : r->frameTimes) FUZZ_EXPECT(dt > 0 && dt <= 1);
    for (const auto& e : r->events) FUZZ_EXPECT(e.frame < r->frames() && e.target < r->targets.size());
    std::string again;
    auto back = ts::RunRecord::decode(r->encode(), again);
    FUZZ_EXPECT(back && back->controls == r->controls && back->events == r->events && back->track == r->track);
    return 0;
}
