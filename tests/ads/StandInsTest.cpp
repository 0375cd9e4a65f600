// The stand-ins' own rules: when and where events are delivered, the fill sequence,
// the fault list, and the analytics file.
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "services/AnalyticsStandIn.h"
#include "services/EventClock.h"
#include "services/StandInSettings.h"
#include "tests/ads/StandInsFixture.h"
#include "tests/support/TempDir.h"

using ts::services::EventClock;

// At 0.5 four events are due: the two at 0.2 come first, b before a because b was scheduled first,
// then a and c at 0.5 by the same rule. The event at 1.0 stays pending to the end.
TEST(EventClock, DeliversDueEventsInTimeThenRequestOrderEachOnItsWorker) {
    EventClock clock;
    EventClock::Worker a, b, c;
    std::mutex m;
    std::vector<std::pair<std::string, std::thread::id>> seen;
    // The callbacks run on three workers and append to one vector, hence the lock. The text is
    // captured by copy because the closure runs long after note() has returned.
    auto note = [&](std::string what) {
        return [&, what] {
            std::lock_guard<std::mutex> lock(m);
            seen.push_back({what, std::this_thread::get_id()});
        };
    };
    clock.schedule(a, 0.5, note("a@0.5"));
    clock.schedule(b, 0.2, note("b@0.2"));
    clock.schedule(c, 0.5, note("c@0.5"));
    clock.schedule(a, 0.2, note("a@0.2"));
    clock.schedule(b, 1.0, note("b@1.0"));
    EXPECT_EQ(clock.advanceTo(0.1), 0);
    EXPECT_EQ(clock.advanceTo(0.5), 4);
    // One scheduled while delivering, already due: in the same advance.
    clock.schedule(c, -1, [&] { clock.schedule(a, 0, note("a@now")); });
    // Two deliveries, the outer event and the one it schedules, but only the inner one notes
    // itself, so seen grows from 4 to 5.
    EXPECT_EQ(clock.advanceTo(0.5), 2);
    EXPECT_EQ(clock.pending(), 1u);
    ASSERT_EQ(seen.size(), 5u);
    std::vector<std::string> order;
    for (auto& s : seen) order.push_back(s.first);
    EXPECT_EQ(order, (std::vector<std::string>{"b@0.2", "a@0.2", "a@0.5", "c@0.5", "a@now"}));
    EXPECT_EQ(seen[0].second, b.id());
    EXPECT_EQ(seen[1].second, a.id());
    EXPECT_EQ(seen[3].second, c.id());
    EXPECT_NE(seen[0].second, std::this_thread::get_id());
    // Time never goes back.
    clock.advanceTo(0.2);
    EXPECT_DOUBLE_EQ(clock.now(), 0.5);
}

// The outcome depends only on the share and the load's number, so a run can be repeated exactly.
// At 0.25 loads 0 and 4 succeed, two of eight; at 0.75 the fourth of each four fails.
TEST(StandInSettings, FillSharesAreSpreadEvenlyFromTheFirstLoad) {
    struct Case {
        double fill;
        const char* pattern;  // load 0 first; 1 succeeds
    } cases[] = {{1, "11111111"}, {0, "00000000"}, {0.5, "10101010"}, {0.25, "10001000"}, {0.75, "11101110"}};
    for (const Case& c : cases) {
        std::string got;
        for (unsigned long n = 0; n < 8; ++n) got += ts::services::loadSucceeds(c.fill, n) ? '1' : '0';
        EXPECT_EQ(got, c.pattern) << c.fill;
    }
}

// setFaults gives back a reason when it refuses a list and nothing when it accepts, so
// EXPECT_FALSE here means success. A refused list must change nothing: applying "show,crash" entry
// by entry would have dropped analytics-send. An empty list is an error as well, and clearing
// takes the word "none".
TEST(StandInSettings, FaultListsAreCheckedWhole) {
    ts::services::StandInSettings s;
    EXPECT_FALSE(s.setFaults("show,analytics-send"));
    EXPECT_TRUE(s.failShow);
    EXPECT_TRUE(s.failAnalyticsSend);
    EXPECT_EQ(s.faults(), "show,analytics-send");
    struct Bad {
        const char* list;
        const char* reason;
    } bad[] = {
        {"show,crash", "unknown fault 'crash' (known: show, init-throws, secondary-init, analytics-deps, analytics-send)"},
        {"show,", "an empty entry in the fault list (known: show, init-throws, secondary-init, analytics-deps, analytics-send)"},
        {"", "an empty entry in the fault list (known: show, init-throws, secondary-init, analytics-deps, analytics-send)"},
    };
    for (const Bad& b : bad) {
        auto why = s.setFaults(b.list);
        ASSERT_TRUE(why) << b.list;
        EXPECT_EQ(*why, b.reason);
        EXPECT_EQ(s.faults(), "show,analytics-send");  // unchanged
    }
    EXPECT_FALSE(s.setFaults("none"));
    EXPECT_EQ(s.faults(), "");
}

TEST_F(StandInsFixture, AnalyticsFileGrowsAcrossRunsOneJsonLineEach) {
    ts::test::TempDir dir;
    auto file = dir / ts::services::AnalyticsStandIn::kFileName;
    std::vector<double> eventTimes;
    for (int runNo = 0; runNo < 2; ++runNo) {
        // Each round opens the same file with a new service, which ends with the round, so the
        // second has to append. A round writes its collection line and then its event, putting the
        // events at indexes 1 and 3.
        ts::services::AnalyticsStandIn service(standIns->clock(), settings(), file);
        service.setAnalyticsCollectionEnabled(true);
        run(0.5);
        // Read in the same frame as the event. A time stamped at writing, after some of the half
        // second that follows, would miss the 0.0011 s tolerance.
        eventTimes.push_back(rt.time());
        service.logEvent("lvlwin_" + std::to_string(runNo));
        run(0.5);  // the line carries the event's time, whenever it is written
    }
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1]["event"], "lvlwin_0");
    EXPECT_EQ(lines[3]["event"], "lvlwin_1");
    EXPECT_EQ(lines[2]["collection"], true);
    EXPECT_TRUE(lines[3]["wallClock"].is_string());
    EXPECT_TRUE(lines[3]["gameTime"].is_number());
    for (int runNo = 0; runNo < 2; ++runNo)
        EXPECT_NEAR(lines[size_t(1 + 2 * runNo)]["gameTime"].get<double>(), eventTimes[size_t(runNo)], 0.0011);
}
