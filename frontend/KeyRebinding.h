#pragma once
// The settings' key list: one row per action with its key on a button. Pressing a key
// button waits for the next key ("Press a key"), which becomes that action's key; pressing
// it again, or closing the list, stops waiting. A pad row's button steps through the pad
// buttons. "Reset" brings every default back. What a
// binding is and where it is kept is the scene's business: it hands over the three calls.
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Widgets.h"

class KeyRebinding : public ts::Component {
public:
    static constexpr const char* kWaiting = "Press a key";

    std::vector<std::string> actions;          // by row
    std::vector<ts::TextLabel*> keyTexts;      // the key shown on each row's button
    std::function<std::string(const std::string& action)> keyOf;
    std::function<void(const std::string& action, const std::string& key)> bind;
    std::function<void()> resetAll;
    // The gamepad's rows: pressing one steps its action to the next pad button.
    std::vector<std::string> padActions;
    std::vector<ts::TextLabel*> padTexts;
    std::function<std::string(const std::string& action)> padOf;
    std::function<void(const std::string& action)> stepPad;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Waits for the key of row `row` (or stops waiting, when it already does).
    void Rebind(int row);
    void ResetKeys();  // keys and pad buttons
    void StepPad(int row);
    int waitingRow() const { return waiting_; }

private:
    void show();
    void stopWaiting();
    int waiting_ = -1;
};
