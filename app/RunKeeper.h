#pragma once
// Every drive of a level is recorded; the best run of each level is kept in the data
// folder (runs/levelN.run, written only when it beats the one kept) and drives a ghost
// car in later attempts when the game has a window and the player has not switched it
// off; a record can be played back instead of recording. The file of a drive is made as
// the drive goes, and the kept one is looked at and replaced on a writer thread, so the
// won panel's frame does neither; best(), flush() and the next scene wait for it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/BackgroundWriter.h"
#include "engine/core/Runtime.h"
#include "vehicle/RunRecorder.h"

namespace ts {

class RunKeeper : public System {
public:
    // `dataDir` empty: nothing is kept.
    RunKeeper(Runtime& rt, std::filesystem::path dataDir);
    ~RunKeeper() override;

    RunRecorder& recorder() { return recorder_; }
    // The next driving scene plays `record` instead of being recorded.
    void playNext(std::shared_ptr<const RunRecord> record) { next_ = std::move(record); }
    // Ghost cars are drawn (windowed runs).
    bool ghosts = false;
    // The run of the driving scene as it stood when its won panel showed; null before.
    // Copied from the live record on the first ask (the record only grows after the win).
    std::shared_ptr<const RunRecord> lastWon() const;

    std::filesystem::path bestFile(int level) const;
    // The kept best run of `level`; nothing when there is none, and nothing (the file set
    // aside as levelN.run.damaged, with a warning) when it cannot be trusted.
    std::shared_ptr<const RunRecord> best(int level) const;

    // Reads a record file: nothing, with the reason, when it cannot be read or trusted.
    static std::optional<RunRecord> read(const std::filesystem::path& file, std::string& why);
    // Writes it whole or not at all (a new file renamed over the old one).
    static bool write(const std::filesystem::path& file, const RunRecord& record, std::string& why);
    // Returns once the best runs asked for so far are on disk.
    void flush() { writer_.drain(); }

    void sceneLoaded() override;
    // At the end of each frame, after the delayed calls that show the won panel.
    void frameEnd() override;

private:
    static std::shared_ptr<const RunRecord> trusted(const std::filesystem::path& file, int level);
    static bool writeBytes(const std::filesystem::path& file, const std::string& bytes, std::string& why);

    Runtime& rt_;
    std::filesystem::path dir_;
    RunRecorder recorder_;
    std::shared_ptr<const RunRecord> next_;
    // How long the record's lists were when the won panel showed.
    struct WonMark {
        size_t frames = 0, events = 0, targets = 0, track = 0;
    };
    std::optional<WonMark> wonMark_;
    mutable std::shared_ptr<const RunRecord> lastWon_;
    bool kept_ = false;  // this run's end has been dealt with
    RunRecord::Encoding encoding_;  // the file of the drive so far (with a data folder)
    mutable BackgroundWriter writer_;  // last: it goes first, writing what waits
};

}  // namespace ts
