// The figures --stats prints, windowed or headless.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "app/Windowed.h"

namespace ts {

std::string RunStats::line() const {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "frames %ld, frame time median %.2f ms, p99 %.2f ms, draw calls per frame %.1f, peak memory %.0f MB",
                  frames, medianMs, p99Ms, drawCallsPerFrame, peakMemoryMB);
    return buf;
}

void StatsCollector::frame(double ms, int drawCalls) {
    ms_.push_back(ms);
    drawCalls_ += drawCalls;
}

RunStats StatsCollector::summary() const {
    RunStats s;
    s.frames = long(ms_.size());
    s.peakMemoryMB = peakMemoryMB();
    // An empty run still reports its memory peak; going on would make v.size() - 1 wrap and divide
    // by zero.
    if (ms_.empty()) return s;
    // Sorted as a copy, so ms_ keeps the frames in the order they came.
    std::vector<double> v = ms_;
    std::sort(v.begin(), v.end());
    // Takes the nearest real sample, without averaging: of 200 frames the median is index 100 and
    // p99 is index 197 (197.01 rounded).
    auto pick = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
    s.medianMs = pick(0.5);
    s.p99Ms = pick(0.99);
    s.drawCallsPerFrame = drawCalls_ / double(v.size());
    return s;
}

double peakMemoryMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace ts
