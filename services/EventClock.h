#pragma once
// When the stand-in services report. Each stand-in owns a worker thread; an event is
// scheduled on a worker with a delay in seconds of unscaled run time. The game's frame
// advances the clock (advanceTo) before its update: every event due by then is handed
// to its worker, in due-time order then request order, and the clock waits until the
// worker has delivered it before handing over the next. The handlers really run on
// other threads, yet a run, its log lines included, plays out the same every time.
//
// schedule() may be called from any thread, handlers included (an event scheduled
// while the clock advances is delivered in the same advance when it is already due).
#include <atomic>
#include <cstdint>
#include <limits>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ts::services {

class EventClock {
public:
    // A thread of one stand-in; it delivers the jobs the clock hands it, one at a time.
    class Worker {
    public:
        Worker();
        ~Worker();
        Worker(const Worker&) = delete;
        Worker& operator=(const Worker&) = delete;
        // Runs job on this thread and returns when it has run.
        void runAndWait(std::function<void()>& job);
        std::thread::id id() const { return thread_.get_id(); }  // none before its first job

    private:
        void loop();
        enum State : int { kIdle, kJob, kStop };
        // Whose turn it is: the job is handed over and handed back on this one word, so
        // each event costs a wake of the worker and a wake of the caller, nothing more.
        std::atomic<int> state_{kIdle};
        std::function<void()>* job_ = nullptr;  // written before state_ turns kJob
        std::thread thread_;
    };

    EventClock() = default;
    EventClock(const EventClock&) = delete;
    EventClock& operator=(const EventClock&) = delete;

    // Due at now() + delay (a negative delay counts as 0).
    void schedule(Worker& worker, double delay, std::function<void()> fn);
    // Delivers every event due by `now` (clock time never goes back); returns how many.
    // Called from one thread, the game's main thread.
    int advanceTo(double now);
    double now() const;
    size_t pending() const;
    // Forgets every event not yet delivered (a worker is about to go).
    void dropAll();

private:
    struct Event {
        double due;
        uint64_t seq;
        Worker* worker;
        std::function<void()> fn;
    };
    static bool later(const Event& a, const Event& b) {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
    void noteNextDue();  // with m_ held

    mutable std::mutex m_;
    std::vector<Event> heap_;  // min-heap on (due, seq)
    uint64_t seq_ = 0;
    std::atomic<double> now_{0};  // written by advanceTo only
    // The earliest due time, so a frame with nothing due takes no lock.
    std::atomic<double> nextDue_{std::numeric_limits<double>::infinity()};
};

}  // namespace ts::services
