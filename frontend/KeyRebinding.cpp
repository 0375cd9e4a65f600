/*
 * Shows rows of key and pad bindings and changes them through callbacks. A key row is rebound in
 * two steps: Rebind marks the row and turns key capture on, then update polls until a key arrives
 * and hands it to bind. The marked row, -1 for none, also decides which button shows the prompt.
 */
#include "frontend/KeyRebinding.h"

#include "platform/Engine.h"

void KeyRebinding::onEnable() { show(); }

void KeyRebinding::onDisable() { stopWaiting(); }

void KeyRebinding::show() {
    for (size_t i = 0; i < keyTexts.size() && i < actions.size(); ++i)
        if (keyTexts[i]) keyTexts[i]->text = int(i) == waiting_ ? kWaiting : (keyOf ? keyOf(actions[i]) : "");
    for (size_t i = 0; i < padTexts.size() && i < padActions.size(); ++i)
        if (padTexts[i]) padTexts[i]->text = padOf ? padOf(padActions[i]) : "";
}

// Does nothing when no row waits, so a capture this list did not start is left alone.
void KeyRebinding::stopWaiting() {
    if (waiting_ < 0) return;
    waiting_ = -1;
    ts::Input::captureKey(false);
    show();
}

void KeyRebinding::Rebind(int row) {
    if (row < 0 || size_t(row) >= actions.size()) return;
    if (waiting_ == row) {
        stopWaiting();
        return;
    }
    waiting_ = row;
    ts::Input::captureKey(true);
    show();
}

void KeyRebinding::ResetKeys() {
    stopWaiting();
    if (resetAll) resetAll();
    show();
}

void KeyRebinding::StepPad(int row) {
    if (row < 0 || size_t(row) >= padActions.size()) return;
    stopWaiting();
    if (stepPad) stepPad(padActions[size_t(row)]);
    show();
}

void KeyRebinding::update() {
    if (waiting_ < 0) return;
    const std::string key = ts::Input::takeCapturedKey();
    if (key.empty()) {
        if (!ts::Input::capturingKey()) stopWaiting();  // someone else ended the capture
        return;
    }
    // The action is looked up before the reset, since waiting_ is its index.
    const std::string action = actions[size_t(waiting_)];
    waiting_ = -1;
    if (bind) bind(action, key);
    show();
}
