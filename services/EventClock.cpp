/*
 * Keeps timed events in a heap and delivers the due ones when the clock is advanced. Each event
 * runs on its worker's own thread while the advancing thread waits, so one advanceTo() call
 * delivers its events one after another.
 */
#include "services/EventClock.h"

#include <algorithm>

namespace ts::services {

namespace {
constexpr double kDueSlack = 1e-9;  // frame times add up with rounding
}

// Its thread starts with its first job: most runs start and end without one.
EventClock::Worker::Worker() = default;

EventClock::Worker::~Worker() {
    // A worker that had no job has no thread to stop.
    if (!thread_.joinable()) return;
    state_.store(kStop, std::memory_order_release);
    state_.notify_one();
    thread_.join();
}

void EventClock::Worker::loop() {
    for (;;) {
        state_.wait(kIdle, std::memory_order_acquire);
        const int s = state_.load(std::memory_order_acquire);
        if (s == kStop) return;
        if (s != kJob) continue;
        (*job_)();
        // Releases runAndWait(), whose caller owns the job; job_ must not be used after this.
        state_.store(kIdle, std::memory_order_release);
        state_.notify_one();
    }
}

void EventClock::Worker::runAndWait(std::function<void()>& job) {
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    // Set before the release store, so the worker sees the pointer once it sees kJob.
    job_ = &job;
    state_.store(kJob, std::memory_order_release);
    state_.notify_one();
    while (state_.load(std::memory_order_acquire) == kJob) state_.wait(kJob, std::memory_order_acquire);
}

void EventClock::noteNextDue() {
    nextDue_ = heap_.empty() ? std::numeric_limits<double>::infinity() : heap_.front().due;
}

void EventClock::schedule(Worker& worker, double delay, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_);
    // Due times count from the clock's time; a negative delay counts as 0.
    heap_.push_back({now_ + std::max(0.0, delay), seq_++, &worker, std::move(fn)});
    std::push_heap(heap_.begin(), heap_.end(), later);
    noteNextDue();
}

int EventClock::advanceTo(double now) {
    // An earlier time leaves the clock where it is.
    if (now > now_) now_ = now;
    int delivered = 0;
    for (;;) {
        if (nextDue_ > now_ + kDueSlack) return delivered;
        Event e{0, 0, nullptr, {}};
        {
            std::lock_guard<std::mutex> lock(m_);
            if (heap_.empty() || heap_.front().due > now_ + kDueSlack) return delivered;
            std::pop_heap(heap_.begin(), heap_.end(), later);
            e = std::move(heap_.back());
            heap_.pop_back();
            noteNextDue();
        }
        // Run without the lock, so the job may call schedule(); an event it adds with delay 0 is
        // delivered in this same loop.
        e.worker->runAndWait(e.fn);
        ++delivered;
    }
}

double EventClock::now() const { return now_; }

size_t EventClock::pending() const {
    std::lock_guard<std::mutex> lock(m_);
    return heap_.size();
}

void EventClock::dropAll() {
    std::lock_guard<std::mutex> lock(m_);
    heap_.clear();
    noteNextDue();
}

}  // namespace ts::services
