// The course reader and, for what it accepts, the course check: a bad file is refused
// with its place and reason (CourseError), a read one is checked without crashing.
#include <cstdint>
#include <string>

#include "content/courses/CourseData.h"
#include "fuzz/Expect.h"
#include "tools/coursedata/CourseCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const ts::content::CourseData course = ts::content::parseCourse(text, "fuzz.json");
        FUZZ_EXPECT(course.level >= 1 && course.level <= 100);
        FUZZ_EXPECT(!course.path.empty());
        (void)ts::content::checkCourse(course);
    } catch (const ts::content::CourseError& e) {
        FUZZ_EXPECT(e.file() == "fuzz.json");
        FUZZ_EXPECT(!e.reason().empty());
    }
    return 0;
}
