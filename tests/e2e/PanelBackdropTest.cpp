// A panel over the world shows the world behind it, dimmed, in a headless screenshot too,
// even when it came up before the run's first screenshot.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "Run.h"

using e2e::DataDir;

TEST(PanelBackdrop, TheWorldShowsBehindAPanelShownBeforeTheFirstScreenshot) {
    DataDir dir;
    const auto shot = dir.path() / "pause.png";
    auto r = e2e::run(dir, "screen 160 90\nlevel 3\nload 2\nframes 1\nwait 2.5\npress OnClickPause\nframes 2\nscreenshot \"" +
                               shot.string() + "\"\n");
    if (r.exitCode != 0 && r.err.find("cannot take a screenshot") != std::string::npos) GTEST_SKIP() << "no GL context here";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << stbi_failure_reason();
    // The screen's left and right strips lie outside the pause card: the world, not black.
    long sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x : {1, 2, w - 3, w - 2}) {
            const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 3;
            sum += p[0] + p[1] + p[2];
        }
    stbi_image_free(px);
    EXPECT_GT(sum / (4 * h), 30) << "the strips beside the card are black";
}
