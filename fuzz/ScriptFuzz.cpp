// The script reader: any text either reads as lines of words or is refused with
// "NAME:LINE: reason"; nothing else escapes it.
#include <cstdint>
#include <string>

#include "app/ScriptText.h"
#include "fuzz/Expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        int last = 0;
        for (const ts::ScriptLine& line : ts::parseScript("fuzz.txt", text)) {
            FUZZ_EXPECT(line.number > last);
            last = line.number;
            FUZZ_EXPECT(!line.words.empty());
            FUZZ_EXPECT(line.ends.size() == line.words.size());
            for (size_t i = 0; i < line.ends.size(); ++i) {
                FUZZ_EXPECT(line.ends[i] <= line.text.size());
                FUZZ_EXPECT(i == 0 || line.ends[i] > line.ends[i - 1]);
                (void)line.after(i);
            }
            FUZZ_EXPECT(line.rest == line.after(0));
        }
    } catch (const ts::ScriptError& e) {
        FUZZ_EXPECT(std::string(e.what()).rfind("fuzz.txt:", 0) == 0);
    }
    return 0;
}
