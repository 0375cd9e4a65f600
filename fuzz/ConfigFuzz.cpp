// The configuration reader: a text is read into checked values or refused with
// "FILE:LINE: reason" (std::runtime_error); nothing else escapes it.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "content/GameConfig.h"
#include "fuzz/Expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const ts::content::GameConfig cfg = ts::content::parseGameConfig(text, "game.json");
        FUZZ_EXPECT(!cfg.vehicles.empty());
        FUZZ_EXPECT(cfg.vehicles[0].price == 0);
        for (size_t i = 1; i < cfg.vehicles.size(); ++i) FUZZ_EXPECT(cfg.vehicles[i].price > cfg.vehicles[i - 1].price);
    } catch (const std::runtime_error& e) {
        FUZZ_EXPECT(std::string(e.what()).rfind("game.json:", 0) == 0);
    }
    return 0;
}
