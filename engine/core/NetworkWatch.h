#pragma once
// The system's network answer for the game's thread without its cost there: asking the
// system reads its route tables (tens of microseconds, more on a busy machine), and the ads
// manager asks at every show. The first question is answered by asking; later ones get the
// last answer at once, and an answer older than `maxAge` is asked again on a thread of
// the watch's own, so a change shows within about `maxAge` plus one question.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ts {

class NetworkWatch {
public:
    NetworkWatch(std::function<bool()> ask, std::chrono::milliseconds maxAge);
    ~NetworkWatch();
    NetworkWatch(const NetworkWatch&) = delete;
    NetworkWatch& operator=(const NetworkWatch&) = delete;

    bool reachable();

private:
    void loop();

    std::function<bool()> ask_;
    const std::chrono::milliseconds maxAge_;
    std::mutex m_;
    std::condition_variable cv_;
    std::thread thread_;  // started at the first question asked again
    bool known_ = false, answer_ = false, wanted_ = false, stop_ = false;
    std::chrono::steady_clock::time_point answeredAt_;
};

// The process's watch over the system's own answer (os::networkReachable).
NetworkWatch& systemNetwork();

}  // namespace ts
