/*
 * Caches a yes/no answer behind one mutex: reachable() asks the first time itself, later flags a
 * stale answer through wanted_, and loop() asks again on its own thread.
 */
#include "engine/core/NetworkWatch.h"

#include "engine/core/DeviceFacts.h"

namespace ts {

NetworkWatch::NetworkWatch(std::function<bool()> ask, std::chrono::milliseconds maxAge)
    : ask_(std::move(ask)), maxAge_(maxAge) {}

NetworkWatch::~NetworkWatch() {
    {
        // Set under the lock, so loop() cannot miss it between testing its condition and going to
        // sleep.
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool NetworkWatch::reachable() {
    std::unique_lock<std::mutex> lock(m_);
    if (!known_) {
        // Nothing to give yet: this question asks, and no other waits behind it.
        lock.unlock();
        const bool answer = ask_();
        lock.lock();
        // Another caller may have stored an answer while the lock was open; the first one stored
        // stays.
        if (!known_) {
            known_ = true;
            answer_ = answer;
            answeredAt_ = std::chrono::steady_clock::now();
        }
        return answer_;
    }
    // wanted_ holds until the new answer is stored, so stale calls meanwhile queue no second
    // question.
    if (!wanted_ && std::chrono::steady_clock::now() - answeredAt_ > maxAge_) {
        wanted_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        cv_.notify_one();
    }
    return answer_;
}

void NetworkWatch::loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [&] { return wanted_ || stop_; });
        if (stop_) return;
        lock.unlock();
        const bool answer = ask_();
        lock.lock();
        answer_ = answer;
        answeredAt_ = std::chrono::steady_clock::now();
        wanted_ = false;
    }
}

NetworkWatch& systemNetwork() {
    static NetworkWatch watch([] { return os::networkReachable(); }, std::chrono::milliseconds(1000));
    return watch;
}

}  // namespace ts
