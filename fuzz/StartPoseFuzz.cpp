// The start-pose index: read as 100 poses or refused with its place and reason.
#include <cmath>
#include <cstdint>
#include <string>

#include "content/courses/CourseData.h"
#include "fuzz/Expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto poses = ts::content::parseCourseIndex(text, "index.json", 100);
        FUZZ_EXPECT(poses.size() == 100);
        for (const auto& p : poses) FUZZ_EXPECT(std::isfinite(p.pos.x) && std::isfinite(p.pos.z) && std::isfinite(p.yaw));
    } catch (const ts::content::CourseError& e) {
        FUZZ_EXPECT(e.file() == "index.json");
    }
    return 0;
}
