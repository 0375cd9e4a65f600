#include "engine/core/BackgroundWriter.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ts {

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!thread_.joinable()) return;
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void BackgroundWriter::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(m_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    }
    cv_.notify_all();
}

void BackgroundWriter::start() {
    std::lock_guard<std::mutex> lock(m_);
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
}

void BackgroundWriter::drain() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

namespace {
// The writer gives way to the game's thread: woken by a post, it does not take the core
// from the thread that posted (SCHED_BATCH), and it has a smaller share of a busy one.
// Where the system refuses, it runs as any thread.
void giveWay() {
    sched_param none{};
    none.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
}
}  // namespace

void BackgroundWriter::loop() {
    giveWay();
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and everything posted has run
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        job = nullptr;  // what it holds goes on this thread too
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) cv_.notify_all();
    }
}

}  // namespace ts
