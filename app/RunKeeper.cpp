#include "app/RunKeeper.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "content/Scenes.h"
#include "frontend/GhostSwitch.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameManagerGlobal.h"
#include "gameplay/LevelSelection.h"
#include "gameplay/PrefKeys.h"
#include "platform/Log.h"
#include "vehicle/GhostCar.h"

namespace ts {

namespace fs = std::filesystem;

namespace {
constexpr Color kGhostTint{0.75f, 0.9f, 1.0f, 0.35f};
}  // namespace

RunKeeper::RunKeeper(Runtime& rt, fs::path dataDir) : rt_(rt), dir_(std::move(dataDir)), recorder_(rt) {
    rt_.addSystem(this);
}

RunKeeper::~RunKeeper() { rt_.removeSystem(this); }

fs::path RunKeeper::bestFile(int level) const {
    return dir_.empty() ? fs::path() : dir_ / "runs" / ("level" + std::to_string(level) + ".run");
}

std::optional<RunRecord> RunKeeper::read(const fs::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = "cannot be read";
        return std::nullopt;
    }
    return RunRecord::decode(bytes, why);
}

bool RunKeeper::write(const fs::path& file, const RunRecord& record, std::string& why) {
    return writeBytes(file, record.encode(), why);
}

bool RunKeeper::writeBytes(const fs::path& file, const std::string& bytes, std::string& why) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            why = "cannot write " + part.string();
            out.close();
            fs::remove(part, ec);
            return false;
        }
    }
    fs::rename(part, file, ec);
    if (ec) {
        why = "cannot put " + part.string() + " in place: " + ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}

std::shared_ptr<const RunRecord> RunKeeper::best(int level) const {
    writer_.drain();  // a best run on its way lands first
    return trusted(bestFile(level), level);
}

// Runs on the game's thread or the writer's.
std::shared_ptr<const RunRecord> RunKeeper::trusted(const fs::path& file, int level) {
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) return nullptr;
    std::string why;
    std::optional<RunRecord> r = read(file, why);
    if (r && r->level != level) {
        why = "it is a run of level " + std::to_string(r->level);
        r.reset();
    }
    if (r && !r->won) {
        why = "it is not a won run";
        r.reset();
    }
    if (!r) {
        const fs::path aside = file.string() + ".damaged";
        fs::rename(file, aside, ec);
        Log::warning(file.string() + ": " + why + "; set aside as " + aside.filename().string() +
                     (ec ? " (it could not be moved: " + ec.message() + ")" : std::string()));
        return nullptr;
    }
    return std::make_shared<const RunRecord>(std::move(*r));
}

std::shared_ptr<const RunRecord> RunKeeper::lastWon() const {
    if (lastWon_ || !wonMark_) return lastWon_;
    auto won = std::make_shared<RunRecord>(recorder_.record());
    won->frameTimes.resize(std::min(won->frameTimes.size(), wonMark_->frames));
    won->controls.resize(std::min(won->controls.size(), wonMark_->frames));
    won->events.resize(std::min(won->events.size(), wonMark_->events));
    won->targets.resize(std::min(won->targets.size(), wonMark_->targets));
    won->track.resize(std::min(won->track.size(), wonMark_->track));
    lastWon_ = std::move(won);
    return lastWon_;
}

void RunKeeper::sceneLoaded() {
    writer_.drain();  // the last win's best run is on disk before the next scene plays
    kept_ = false;
    encoding_ = {};
    lastWon_.reset();
    wonMark_.reset();
    if (rt_.currentScene() != content::kDrivingScene) {
        recorder_.stop();
        next_.reset();
        return;
    }
    if (next_) {
        recorder_.startPlaying(std::move(next_));
        next_.reset();
        return;
    }
    const int level = LevelSelection::Level_No;
    const int vehicle = std::clamp(int(rt_.prefs().getInt(prefkeys::kSelectedPlayer)), 0, 7);
    const int scheme = std::clamp(GameManagerGlobal::Instance().carContrlSelected, 0, 3);
    recorder_.startRecording(level, vehicle, scheme);
    if (!dir_.empty()) writer_.start();  // here, under the loading cover, not at the win
    if (ghosts && level >= 1 && level <= 100 && GhostSwitch::on())
        if (auto run = best(level); run && !run->track.empty()) vehicle::GhostCar::create(run, kGhostTint);
}

void RunKeeper::frameEnd() {
    if (kept_ || !recorder_.recording()) return;
    // The drive's file grows sixteen frames at a time (about a microsecond); the won
    // panel's frame adds what is left.
    if (!dir_.empty() && recorder_.record().frames() >= encoding_.frames() + 16) encoding_.follow(recorder_.record());
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->run.decided) return;
    RunRecord& r = recorder_.record();
    if (gm->run.rating <= 0) {  // lost: nothing to keep
        kept_ = true;
        return;
    }
    // Kept once the won panel shows, so a replay of it ends where the player saw it end.
    if (!gm->levelCompletePanel || !gm->levelCompletePanel->activeInHierarchy()) return;
    kept_ = true;
    r.won = true;
    r.crashes = gm->run.crashesUsed;
    r.runTimeMs = gm->run.timeMs();
    // A copy of the whole run here would cost the won panel's frame a copy of every frame
    // so far; the lists only grow from here on, so their lengths are enough.
    wonMark_ = WonMark{r.frames(), r.events.size(), r.targets.size(), r.track.size()};
    if (dir_.empty() || r.level < 1 || r.level > 100) return;
    // The writer gets the frames' bytes made so far and a copy of the rest of the file's
    // fields (a few events and paths); it reads the kept run and replaces it when slower.
    encoding_.follow(r);
    RunRecord head;
    head.level = r.level;
    head.vehicle = r.vehicle;
    head.scheme = r.scheme;
    head.physicsDebt = r.physicsDebt;
    head.won = r.won;
    head.crashes = r.crashes;
    head.runTimeMs = r.runTimeMs;
    head.targets = r.targets;
    head.events = r.events;
    writer_.post([file = bestFile(r.level), head = std::move(head), encoding = std::move(encoding_)] {
        std::shared_ptr<const RunRecord> old = trusted(file, head.level);
        if (old && old->runTimeMs <= head.runTimeMs) return;
        std::string why;
        if (!writeBytes(file, encoding.file(head), why))
            Log::warning("the best run of level " + std::to_string(head.level) + ": " + why);
    });
    encoding_ = {};
}

}  // namespace ts
