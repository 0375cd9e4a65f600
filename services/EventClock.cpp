#include "services/EventClock.h"

#include <algorithm>

namespace ts::services {

namespace {
constexpr double kDueSlack = 1e-9;  // frame times add up with rounding
}

// Its thread starts with its first job: most runs start and end without one.
EventClock::Worker::Worker() = default;

EventClock::Worker::~Worker() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

// Each side wakes the other after letting go of the lock: woken while the lock is still
// held, the other thread (on the same core, it runs at once) would only block on it again,
// two more thread switches for every event.
void EventClock::Worker::loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || job_; });
        if (!job_) return;  // stopping with nothing to run
        std::function<void()>* job = job_;
        lock.unlock();
        (*job)();
        lock.lock();
        job_ = nullptr;
        lock.unlock();
        cv_.notify_all();
        lock.lock();
    }
}

void EventClock::Worker::runAndWait(std::function<void()>& job) {
    std::unique_lock<std::mutex> lock(m_);
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    job_ = &job;
    lock.unlock();
    cv_.notify_all();
    lock.lock();
    cv_.wait(lock, [this] { return job_ == nullptr; });
}

void EventClock::noteNextDue() {
    nextDue_ = heap_.empty() ? std::numeric_limits<double>::infinity() : heap_.front().due;
}

void EventClock::schedule(Worker& worker, double delay, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_);
    heap_.push_back({now_ + std::max(0.0, delay), seq_++, &worker, std::move(fn)});
    std::push_heap(heap_.begin(), heap_.end(), later);
    noteNextDue();
}

int EventClock::advanceTo(double now) {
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
