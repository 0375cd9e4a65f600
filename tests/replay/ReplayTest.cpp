// Recorded runs: a replay of a recorded drive puts every moving thing where the drive
// put it, frame by frame; the record's file is read with every field checked; the best run
// of a level is kept only when better, and a damaged one is set aside.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "app/AutopilotRun.h"
#include "app/GameSetup.h"
#include "app/RunKeeper.h"
#include "app/Runners.h"
#include "content/Scenes.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelSelection.h"
#include "platform/Physics.h"
#include "engine/core/LogCapture.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Widgets.h"
#include "tests/support/RunWide.h"
#include "tests/support/SceneObjects.h"
#include "tests/support/TempDir.h"
#include "vehicle/RunRecord.h"

namespace {

using ts::RunKeeper;
using ts::RunRecord;
using ts::Runtime;
using ts::test::TempDir;

// Where the car and the moving gates stand after each frame.
struct Trace : ts::System {
    explicit Trace(Runtime& rt) : rt(rt) { rt.addSystem(this); }
    void render() override {
        for (ts::SceneObject* o : rt.objects()) {
            if (!o->activeInHierarchy() || o->destroyed() || (o->tag() != "Player" && o->tag() != "pole")) continue;
            ts::Vec3 p = o->position();
            ts::Quat q = o->rotation();
            samples.push_back({p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        frames.push_back(samples.size());
    }
    Runtime& rt;  // never touched after the run: the runtime goes first
    std::vector<std::array<float, 7>> samples;
    std::vector<size_t> frames;  // samples so far at the end of each frame
};

std::unique_ptr<Trace> traced(ts::RunOptions opt) {
    std::unique_ptr<Trace> trace;
    opt.headless = true;
    opt.onSession = [&](Runtime& rt) { trace = std::make_unique<Trace>(rt); };
    EXPECT_EQ(ts::runHeadless(opt), 0);
    ts::test::resetRunWide();  // the replay starts as a fresh process would
    return trace;
}

float travelled(const Trace& t) {
    float most = 0;
    for (const auto& s : t.samples) most = std::max(most, std::abs(s[0] - t.samples.front()[0]) + std::abs(s[2] - t.samples.front()[2]));
    return most;
}

TEST(Replay, RecordedAutopilotRunsReplayToTheSamePositionsEveryFrame) {
    // A plain course, one with a rising pole, one with a pole and a swinging plank.
    for (int level : {2, 6, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        TempDir dir;
        ts::RunOptions drive;
        drive.level = level;
        drive.autopilot = true;
        drive.dataDir = dir / "data";
        drive.record = dir / "run.bin";
        std::unique_ptr<Trace> driven = traced(drive);
        ASSERT_TRUE(driven);
        ASSERT_GT(driven->frames.size(), 600u);
        EXPECT_GT(travelled(*driven), 20.0f) << "the car should have driven the course";

        ts::RunOptions again;
        again.replay = drive.record;
        std::unique_ptr<Trace> replayed = traced(again);
        ASSERT_TRUE(replayed);
        ASSERT_EQ(replayed->frames, driven->frames);
        for (size_t i = 0; i < driven->samples.size(); ++i)
            if (std::memcmp(&driven->samples[i], &replayed->samples[i], sizeof driven->samples[i]) != 0) {
                size_t frame = size_t(std::upper_bound(driven->frames.begin(), driven->frames.end(), i) - driven->frames.begin());
                FAIL() << "frame " << frame << ": a position differs from the recorded run's";
            }
    }
}

RunRecord sample() {
    RunRecord r;
    r.level = 7;
    r.vehicle = 3;
    r.scheme = 1;
    r.won = true;
    r.crashes = 2;
    r.runTimeMs = 41520;
    r.physicsDebt = 0.0125;
    for (int i = 0; i < 300; ++i) {
        r.frameTimes.push_back(i < 100 ? 1.0 / 60 : i < 200 ? 0.016667 : 0.0171);
        RunRecord::Controls c;
        c.gas = i % 50 < 25 ? RunRecord::kUnit : 0;
        c.wheel = (i * 37) % 2000 - 1000;
        c.tilt = -i;
        c.left = i % 7 == 0;
        c.handbrake = i > 250;
        c.focused = i != 150;
        r.controls.push_back(c);
    }
    r.events.push_back({10, false, RunRecord::EventKind::Press, r.targetIndex("Canvas/GamePlayPanel/gearbtn"), 0});
    r.events.push_back({10, true, RunRecord::EventKind::Choose, r.targetIndex("Canvas/GamePlayPanel/m_Dropdown"), 2});
    r.events.push_back({299, true, RunRecord::EventKind::Press, r.targetIndex("Canvas/GamePlayPanel/gearbtn"), 0});
    r.track = {{0, 100, 5, -300, 0}, {100, 130, 5, -250, 4500}, {200, 170, 6, -200, 36500}};
    return r;
}

// The file of a drive made as it grows, a few frames at a time, is the file of the drive
// cut where it was last followed; the fields, targets and events alone stand in for the rest.
TEST(Replay, AFileMadeAsTheDriveGrowsIsTheFileOfTheDriveSoFar) {
    const RunRecord full = sample();
    RunRecord r = full;
    r.frameTimes.clear();
    r.controls.clear();
    r.events.clear();
    r.track.clear();
    RunRecord::Encoding e;
    size_t nextEvent = 0, nextPose = 0;
    for (size_t step : {1u, 1u, 7u, 50u, 91u, 0u, 100u, 50u}) {
        for (size_t k = 0; k < step; ++k) {
            r.frameTimes.push_back(full.frameTimes[r.frames()]);
            r.controls.push_back(full.controls[r.controls.size()]);
        }
        // Events of the frames so far, and one ahead of them that the file leaves out.
        while (nextEvent < full.events.size() && full.events[nextEvent].frame <= r.frames()) r.events.push_back(full.events[nextEvent++]);
        while (nextPose < full.track.size() && full.track[nextPose].timeMs <= int32_t(r.frames())) r.track.push_back(full.track[nextPose++]);
        e.follow(r);
        ASSERT_EQ(e.frames(), r.frames());
        RunRecord head = r;
        head.frameTimes.clear();
        head.controls.clear();
        head.track.clear();
        SCOPED_TRACE(r.frames());
        EXPECT_EQ(e.file(r), r.encode());
        EXPECT_EQ(e.file(head), r.encode()) << "the fields, targets and events are enough";
    }
    EXPECT_EQ(r.frames(), full.frames());
    EXPECT_EQ(e.file(full), full.encode());
}

TEST(Replay, RecordsComeBackWholeFromTheirFile) {
    RunRecord r = sample();
    std::string why;
    auto back = RunRecord::decode(r.encode(), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->frameTimes, r.frameTimes);  // to the bit, whatever the frame time
    EXPECT_EQ(back->controls, r.controls);
    EXPECT_EQ(back->events, r.events);
    EXPECT_EQ(back->targets, r.targets);
    EXPECT_EQ(back->track, r.track);
    EXPECT_EQ(std::tie(back->level, back->vehicle, back->scheme, back->won, back->crashes, back->runTimeMs,
                       back->physicsDebt),
              std::tie(r.level, r.vehicle, r.scheme, r.won, r.crashes, r.runTimeMs, r.physicsDebt));

    ts::Vec3 at;
    float yaw = 0;
    ASSERT_TRUE(back->poseAt(0.15, at, yaw));
    EXPECT_NEAR(at.x, 1.5f, 1e-4);
    EXPECT_NEAR(yaw, 205.0f, 1e-3);  // unwrapped headings: 45 -> 365 is a turn of 320 degrees
}

// Sets the payload's checksum again after a change, so the check behind it is reached.
std::string resealed(std::string bytes) {
    uint32_t h = 2166136261u;
    for (size_t i = 16; i < bytes.size(); ++i) h = (h ^ uint8_t(bytes[i])) * 16777619u;
    for (int i = 0; i < 4; ++i) bytes[size_t(12 + i)] = char((h >> (8 * i)) & 0xff);
    uint32_t n = uint32_t(bytes.size() - 16);
    for (int i = 0; i < 4; ++i) bytes[size_t(8 + i)] = char((n >> (8 * i)) & 0xff);
    return bytes;
}

TEST(Replay, DamagedAndForeignFilesAreRefusedWithTheReason) {
    const std::string good = sample().encode();
    RunRecord badLevel = sample();
    badLevel.level = 0;
    RunRecord badTime = sample();
    badTime.frameTimes[40] = 0;
    std::string newer = good;
    newer[6] = 2;
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x20;
    struct Case { const char* name; std::string bytes; const char* why; };
    const Case cases[] = {
        {"empty", "", "not a recorded run"},
        {"a script", "level 12\nload 2\n", "not a recorded run"},
        {"a newer format", newer, "format version 2, this game reads version 1"},
        {"cut short", good.substr(0, good.size() - 9), "the header promises"},
        {"one byte changed", flipped, "checksum does not match"},
        {"bytes appended", resealed(good + "xyz"), "bytes after the end of the run"},
        {"cut short, resealed", resealed(good.substr(0, good.size() - 9)), "the file ends inside"},
        {"no such level", badLevel.encode(), "level 0 is outside 1..100"},
        {"a frame of no time", badTime.encode(), "frame 40 lasts 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(RunRecord::decode(c.bytes, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

void put(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(Replay, KeptBestRunIsTrustedOnlyWhole) {
    TempDir dir;
    ts::game::Setup setup;
    setup.dataDir = dir.path();
    ts::game::Session session(setup);
    RunKeeper& keeper = session.runs();
    ts::LogCapture::take();

    EXPECT_EQ(keeper.best(7), nullptr);  // none yet
    put(keeper.bestFile(7), sample().encode());
    ASSERT_NE(keeper.best(7), nullptr);
    EXPECT_EQ(keeper.best(7)->runTimeMs, 41520);

    // A damaged file, and a whole one of another level under this level's name.
    put(keeper.bestFile(8), sample().encode().substr(0, 100));
    put(keeper.bestFile(9), sample().encode());
    for (int level : {8, 9}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(keeper.best(level), nullptr);
        EXPECT_FALSE(std::filesystem::exists(keeper.bestFile(level)));
        EXPECT_TRUE(std::filesystem::exists(keeper.bestFile(level).string() + ".damaged"));
    }
    auto log = ts::LogCapture::take();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].level, "warning");
    EXPECT_NE(log[0].text.find("level8.run: the header promises"), std::string::npos) << log[0].text;
    EXPECT_NE(log[1].text.find("level9.run: it is a run of level 7; set aside as level9.run.damaged"),
              std::string::npos)
        << log[1].text;
}

TEST(Replay, BestRunIsKeptOnlyWhenFaster) {
    TempDir dir;
    auto drive = [&] {
        ts::RunOptions opt;
        opt.headless = true;
        opt.level = 3;
        opt.autopilot = true;
        opt.dataDir = dir.path();
        EXPECT_EQ(ts::runHeadless(opt), 0);
        ts::test::resetRunWide();
    };
    drive();
    const auto file = dir / "runs" / "level3.run";
    std::string why;
    auto first = RunKeeper::read(file, why);
    ASSERT_TRUE(first) << why;
    EXPECT_TRUE(first->won);
    EXPECT_GT(first->runTimeMs, 5000);
    EXPECT_FALSE(first->track.empty());

    // A kept run faster than any drive stays; a slower one is replaced by the next drive.
    for (int32_t kept : {1000, 999999}) {
        RunRecord r = *first;
        r.runTimeMs = kept;
        ASSERT_TRUE(RunKeeper::write(file, r, why)) << why;
        drive();
        auto now = RunKeeper::read(file, why);
        ASSERT_TRUE(now) << why;
        EXPECT_EQ(now->runTimeMs, kept == 1000 ? 1000 : first->runTimeMs);
    }
}

// The viewer's run is the drive as the won panel showed it, though the record goes on
// taking frames behind the panel: the same as the best run written at that frame.
TEST(Replay, WonRunIsTheDriveUpToTheWonPanel) {
    TempDir dir;
    {
        ts::game::Setup setup;
        setup.dataDir = dir.path();
        ts::game::Session session(setup);
        Runtime& rt = session.runtime();
        ts::game::setLevelNo(3);
        rt.loadSceneNow(ts::content::kDrivingScene);
        rt.frame(1.0 / 60);
        std::string why;
        ASSERT_TRUE(ts::engageAutopilot(rt, 3, why)) << why;
        auto shown = [] {
            GameManager* gm = GameManager::instance;
            return gm && gm->levelCompletePanel && gm->levelCompletePanel->activeInHierarchy();
        };
        while (!shown() && rt.time() < 300) {
            EXPECT_FALSE(session.runs().lastWon());
            rt.frame(1.0 / 60);
        }
        ASSERT_TRUE(shown());
        const size_t atWin = session.runs().recorder().record().frames();
        for (int i = 0; i < 30; ++i) rt.frame(1.0 / 60);
        ASSERT_GT(session.runs().recorder().record().frames(), atWin);

        auto won = session.runs().lastWon();
        ASSERT_TRUE(won);
        EXPECT_EQ(won, session.runs().lastWon()) << "copied once";
        EXPECT_EQ(won->frames(), atWin);
        EXPECT_EQ(won->controls.size(), atWin);
        session.runs().flush();  // the kept run is written on the keeper's writer thread
        auto kept = RunKeeper::read(dir / "runs" / "level3.run", why);
        ASSERT_TRUE(kept) << why;
        EXPECT_TRUE(won->won);
        EXPECT_EQ(won->encode(), kept->encode());
    }
    ts::test::resetRunWide();
}

// The ghost of the kept run drives in a drive of its level only where there is a picture
// and only while the settings' switch is on; it is drawn, nothing more.
TEST(Replay, GhostDrivesOnlyWhenDrawnAndSwitchedOn) {
    struct Case { bool drawn; int pressesOfTheSwitch; bool ghost; };
    const Case cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}, {true, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drawn) + " " + std::to_string(c.pressesOfTheSwitch));
        TempDir dir;
        ts::game::Setup setup;
        setup.dataDir = dir.path();
        ts::game::Session session(setup);
        Runtime& rt = session.runtime();
        session.runs().ghosts = c.drawn;
        put(session.runs().bestFile(7), sample().encode());
        rt.prefs().setInt("privacy", 1);
        rt.loadSceneNow(ts::content::kMenuScene);
        rt.frame(1.0 / 60);
        ts::test::objectAt("SettingPanel").setActive(true);
        for (int i = 0; i < c.pressesOfTheSwitch; ++i)
            ASSERT_TRUE(ts::test::objectAt("OnClickGhost").get<ts::Button>()->press());
        EXPECT_EQ(rt.prefs().hasKey("ghostCar"), c.pressesOfTheSwitch > 0);  // written only when pressed
        rt.prefs().setInt("SelectedPlayer", 0);
        LevelSelection::Level_No = 7;
        rt.loadSceneNow(ts::content::kDrivingScene);
        rt.frame(1.0 / 60);
        ts::SceneObject* ghost = rt.find("GhostCar");
        ASSERT_EQ(ghost != nullptr, c.ghost);
        if (ghost) {
            EXPECT_EQ(ghost->tag(), "Untagged");
            EXPECT_EQ(ghost->get<ts::Rigidbody>(), nullptr);
            EXPECT_EQ(ghost->get<ts::BoxCollider>(), nullptr);
            EXPECT_EQ(ghost->children().size(), 0u);
        }
    }
}

}  // namespace
