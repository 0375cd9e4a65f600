#pragma once
// Runs file writes off the game's thread: one thread takes the jobs in the order they were
// posted and runs them one at a time, so whatever they write lands in that order. Its
// thread starts with the first job; the destructor runs every job still waiting before it
// returns, so nothing posted is lost when its owner goes.
//
// post() and drain() may be called from any thread but the writer's own.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ts {

class BackgroundWriter {
public:
    BackgroundWriter() = default;
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void post(std::function<void()> job);
    // Starts the thread now rather than with the first job, whose frame then does not
    // pay for it.
    void start();
    // Returns once every job posted before the call has run.
    void drain();
    std::thread::id threadId() const { return thread_.get_id(); }  // none before the first job

private:
    void loop();

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;  // a job taken from the queue is running
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace ts
