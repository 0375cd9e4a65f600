/*
 * Answers which key and which pad button belong to each action, with parallel functions over two
 * fixed tables. The player's choice is held in Prefs and read again on each query, so a change
 * shows at the next call without any notice. Names are brought to one spelling before they are
 * compared or saved, and binding a name in use swaps it with its holder inside one transaction.
 * The lists, key codes and signature for the runners are all derived from boundKey and
 * boundPadButton. The only changing state kept here is the record of warnings given.
 */
#include "content/KeyBindings.h"

#include <map>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace ts::content {

namespace {

// The saved names already warned about, by action.
std::map<std::string, std::string, std::less<>>& warned() {
    // std::less<> lets find() take a string_view directly; inserting through operator[] still
    // needs a std::string.
    static std::map<std::string, std::string, std::less<>> w;
    return w;
}

std::map<std::string, std::string, std::less<>>& padWarned() {
    static std::map<std::string, std::string, std::less<>> w;
    return w;
}

// The pointer leads into the static table and stays valid; an unknown action gives nullptr.
const KeyAction* actionNamed(std::string_view action) {
    for (const KeyAction& a : keyActions())
        if (a.action == action) return &a;
    return nullptr;
}

// SDL's own spelling of a key name, or "" when no key has it.
std::string canonical(std::string_view name) { return std::string(media::keyNameOf(media::scancodeNamed(name))); }

}  // namespace

const std::vector<KeyAction>& keyActions() {
    // The action names are part of the saved preference keys, so renaming one abandons the
    // player's choice. driveKeyCodes() looks up the five driving actions without a null test, so
    // they must stay in this table.
    static const std::vector<KeyAction> actions = {
        {"gas", "Gas", "Up", "", "W"},
        {"brake", "Brake", "Down", "", "S"},
        {"left", "Steer left", "Left", "", "A"},
        {"right", "Steer right", "Right", "", "D"},
        {"handbrake", "Handbrake", "Space", "", ""},
        {"gear", "Gear", "G", "gearbtn", ""},
        {"camera", "Camera", "C", "OnClickCam", ""},
        {"back", "Back / pause", "Escape", "OnBackPressed", ""},
    };
    return actions;
}

std::string bindingPrefKey(std::string_view action) { return "bind_" + std::string(action); }

std::string boundKey(std::string_view action) {
    const KeyAction* a = actionNamed(action);
    if (!a) return {};
    const std::string prefKey = bindingPrefKey(action);
    if (!Prefs::hasKey(prefKey)) return a->defaultKey;
    const std::string saved = Prefs::getString(prefKey);
    if (std::string key = canonical(saved); !key.empty()) return key;
    auto it = warned().find(action);
    // Remembers the last unusable name per action. "Foo" warns once however often the key is asked
    // for, and a later "Bar" warns again.
    if (it == warned().end() || it->second != saved) {
        warned()[std::string(action)] = saved;
        Log::warning(prefKey + ": no key is named \"" + saved + "\"; the default \"" + a->defaultKey + "\" is used");
    }
    return a->defaultKey;
}

bool bindKey(std::string_view action, std::string_view keyName) {
    const std::string key = canonical(keyName);
    if (!actionNamed(action) || key.empty()) return false;
    // Read before anything is written, since this is the key a displaced action receives.
    const std::string old = boundKey(action), prefKey = bindingPrefKey(action);
    // Compares with the saved text itself, not with boundKey(), which may have corrected it or
    // fallen back. If gas has the unusable "Foo" saved, binding "Up" still replaces it although
    // "Up" is already in effect. With nothing saved, choosing the default writes nothing.
    if (Prefs::hasKey(prefKey) ? Prefs::getString(prefKey) == key : old == key) return true;
    Prefs::transaction([&] {
        // With gas on Up and brake on Down, binding gas to Down saves Up for brake, then Down for
        // gas.
        for (const KeyAction& other : keyActions())
            if (other.action != action && boundKey(other.action) == key) Prefs::setString(bindingPrefKey(other.action), old);
        Prefs::setString(prefKey, key);
    });
    return true;
}

// Writes the default over a saved name instead of removing the entry. Actions with nothing saved
// already use their default and are skipped.
void resetKeyBindings() {
    Prefs::transaction([] {
        for (const KeyAction& a : keyActions())
            if (Prefs::hasKey(bindingPrefKey(a.action)) && Prefs::getString(bindingPrefKey(a.action)) != a.defaultKey)
                Prefs::setString(bindingPrefKey(a.action), a.defaultKey);
    });
}

void forgetKeyWarnings() {
    warned().clear();
    padWarned().clear();
}

std::vector<KeyBinding> keyBindings() {
    std::vector<KeyBinding> out;
    for (const KeyAction& a : keyActions())
        if (!a.button.empty()) out.push_back({boundKey(a.action), a.button});
    out.push_back({"AC Back", "OnBackPressed"});  // a phone's back key does what Esc does
    return out;
}

media::DriveKeyCodes driveKeyCodes() {
    std::vector<std::string> keys;
    // Takes the keys of all actions, not just the driving ones: with the camera on W, gas loses W
    // as its second key. Gas itself bound to W has the same effect, so the code is not listed
    // twice.
    for (const KeyAction& a : keyActions()) keys.push_back(boundKey(a.action));
    auto taken = [&](const std::string& name) {
        for (const std::string& k : keys)
            if (k == name) return true;
        return false;
    };
    media::DriveKeyCodes codes;
    auto fill = [&](int (&c)[2], std::string_view action) {
        const KeyAction& a = *actionNamed(action);
        c[0] = media::scancodeNamed(boundKey(action));
        // 0 fills the second slot when there is no alternate or another binding has taken it.
        c[1] = !a.alternate.empty() && !taken(a.alternate) ? media::scancodeNamed(a.alternate) : 0;
    };
    fill(codes.gas, "gas");
    fill(codes.brake, "brake");
    fill(codes.left, "left");
    fill(codes.right, "right");
    fill(codes.handbrake, "handbrake");
    return codes;
}

// Covers keys and pad buttons in table order. The line break after each name keeps neighbouring
// names from running together into the same text.
std::string keyBindingsSignature() {
    std::string s;
    for (const KeyAction& a : keyActions()) s += boundKey(a.action) + '\n';
    for (const PadAction& a : padActions()) s += boundPadButton(a.action) + '\n';
    return s;
}

const std::vector<PadAction>& padActions() {
    static const std::vector<PadAction> actions = {
        {"back", "Back", "b", {"OnBackPressed"}},
        {"pause", "Pause / resume", "start", {"OnClickPause", "OnClickResume"}},
        {"gear", "Gear", "y", {"gearbtn"}},
        {"camera", "Camera", "rightshoulder", {"OnClickCam"}},
    };
    return actions;
}

std::string padBindingPrefKey(std::string_view action) { return "padbind_" + std::string(action); }

const std::vector<std::string>& bindablePadButtons() {
    // Includes each default of padActions(), so nextPadButton() can find its place from a default
    // as well as from a saved choice.
    static const std::vector<std::string> names = {"b", "y", "back", "start", "leftshoulder", "rightshoulder",
                                                   "leftstick", "rightstick"};
    return names;
}

namespace {

const PadAction* padActionNamed(std::string_view action) {
    for (const PadAction& a : padActions())
        if (a.action == action) return &a;
    return nullptr;
}

// The bindable pad button of that name (any case), as SDL writes it, or "".
std::string padCanonical(std::string_view name) {
    // Compares button numbers instead of spellings. The test for a negative number comes first so
    // that an unrecognised name can match nothing.
    for (const std::string& n : bindablePadButtons())
        if (media::padButtonNamed(name) >= 0 && media::padButtonNamed(name) == media::padButtonNamed(n)) return n;
    return {};
}

}  // namespace

std::string boundPadButton(std::string_view action) {
    const PadAction* a = padActionNamed(action);
    if (!a) return {};
    const std::string prefKey = padBindingPrefKey(action);
    if (!Prefs::hasKey(prefKey)) return a->defaultButton;
    const std::string saved = Prefs::getString(prefKey);
    // A name SDL knows but the list does not offer, such as "a", counts as unusable and leads to
    // the warning and the default.
    if (std::string b = padCanonical(saved); !b.empty()) return b;
    auto it = padWarned().find(action);
    if (it == padWarned().end() || it->second != saved) {
        padWarned()[std::string(action)] = saved;
        Log::warning(prefKey + ": no gamepad button to bind is named \"" + saved + "\"; the default \"" +
                     a->defaultButton + "\" is used");
    }
    return a->defaultButton;
}

bool bindPadButton(std::string_view action, std::string_view buttonName) {
    const std::string b = padCanonical(buttonName);
    if (!padActionNamed(action) || b.empty()) return false;
    const std::string old = boundPadButton(action), prefKey = padBindingPrefKey(action);
    // As in bindKey(), the saved text is compared, so a differently spelt or unusable entry is
    // rewritten.
    if (Prefs::hasKey(prefKey) ? Prefs::getString(prefKey) == b : old == b) return true;
    Prefs::transaction([&] {
        // Binding gear to rightshoulder while the camera has it gives the camera gear's old
        // button, "y" by default.
        for (const PadAction& other : padActions())
            if (other.action != action && boundPadButton(other.action) == b)
                Prefs::setString(padBindingPrefKey(other.action), old);
        Prefs::setString(prefKey, b);
    });
    return true;
}

void resetPadBindings() {
    Prefs::transaction([] {
        for (const PadAction& a : padActions())
            if (Prefs::hasKey(padBindingPrefKey(a.action)) && Prefs::getString(padBindingPrefKey(a.action)) != a.defaultButton)
                Prefs::setString(padBindingPrefKey(a.action), a.defaultButton);
    });
}

// Only names the next button; saving it is bindPadButton()'s work. After "rightstick", index 7 of
// 8, (7 + 1) % 8 leads back to "b". An unknown action has no present button and gets the first
// name.
std::string nextPadButton(std::string_view action) {
    const auto& names = bindablePadButtons();
    const std::string now = boundPadButton(action);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == now) return names[(i + 1) % names.size()];
    return names.front();
}

// An action with several objects yields one entry for each, in table order: by default "start"
// appears with OnClickPause, then with OnClickResume.
std::vector<KeyBinding> padBindings() {
    std::vector<KeyBinding> out;
    for (const PadAction& a : padActions())
        for (const std::string& button : a.buttons) out.push_back({boundPadButton(a.action), button});
    return out;
}

}  // namespace ts::content
