/*
 * Holds the finger events of a script until the next input step, then plays them into the
 * interface in the order they were queued. While a recording is open, the same step writes each
 * event as a script line, with the frames passed since the last ones.
 */
#include "app/ScriptFingers.h"

#include <cstdio>

#include "app/FingerDriver.h"

namespace ts {

void ScriptFingers::queue(Kind kind, int id, Vec2 at) { queued_.push_back({kind, id, at}); }

bool ScriptFingers::pending(int id) const {
    for (const Event& e : queued_)
        if (e.id == id) return true;
    return false;
}

const ui::Canvas& ScriptFingers::canvas() {
    ui::Canvas c = ui::Canvas::forScreen(rt_.screenWidth, rt_.screenHeight);
    if (c.pixelWidth != ui.canvas().pixelWidth || c.pixelHeight != ui.canvas().pixelHeight) ui.setCanvas(c);
    return ui.canvas();
}

bool ScriptFingers::record(const std::string& file) {
    auto out = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
    if (!*out) return false;
    *out << "# Touches only: replays from where the recording started.\n";
    record_ = std::move(out);
    // A recording begun at frame 10 marks 11, so events arriving at 11 need no wait line and those
    // at 14 write "frames 3".
    lastRecorded_ = rt_.frameCount() + 1;  // the next frame's input step
    return true;
}

void ScriptFingers::stopRecording() { record_.reset(); }

void ScriptFingers::afterUpdate() {
    if (auto h = hands.lock()) h->act();
}

void ScriptFingers::input() {
    canvas();
    fingers.newFrame(rt_.frameCount());
    if (queued_.empty()) return;
    // Taken out first, so an event queued while these are handled waits for the next frame.
    auto events = std::move(queued_);
    queued_.clear();
    if (record_) {
        // Lines given before frame N reach the game at frame N's input step.
        if (uint64_t gap = rt_.frameCount() - lastRecorded_; gap > 0) *record_ << "frames " << gap << "\n";
        lastRecorded_ = rt_.frameCount();
    }
    for (const Event& e : events) {
        if (record_) {
            char line[96];
            if (e.kind == Kind::Up) std::snprintf(line, sizeof line, "touch up %d\n", e.id);
            else std::snprintf(line, sizeof line, "touch %s %d %.2f %.2f\n", e.kind == Kind::Down ? "down" : "move",
                               e.id, double(e.at.x), double(e.at.y));
            *record_ << line;
        }
        switch (e.kind) {
        case Kind::Down: fingers.down(e.id, e.at); break;
        case Kind::Move: fingers.move(e.id, e.at); break;
        // A finger lifts where it last was; the queued position is not used, which is why the
        // recorded line has none.
        case Kind::Up: fingers.up(e.id, fingers.positionOf(e.id)); break;
        }
    }
    if (record_) record_->flush();
}

}  // namespace ts
