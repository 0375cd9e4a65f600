// Rebinding the keys: what is saved, when, and what a saved name that names no key gives.
#include <gtest/gtest.h>

#include "content/KeyBindings.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Prefs.h"
#include "tests/support/TempDir.h"

using namespace ts;
using namespace ts::content;

namespace {

class KeyBindings : public ::testing::Test {
protected:
    void open() {
        rt.emplace();
        rt->setPrefs(std::make_unique<PreferenceStore>(dir.path() / "prefs.sqlite"));
    }
    void SetUp() override { open(); }
    // The saved game as a new run reads it.
    void restart() {
        rt.reset();
        forgetKeyWarnings();
        open();
    }

    test::TempDir dir;
    std::optional<Runtime> rt;
};

}  // namespace

TEST_F(KeyBindings, BindingsAreSavedOnChangeSwappedWhenTakenAndReset) {
    for (const KeyAction& a : keyActions()) EXPECT_EQ(boundKey(a.action), a.defaultKey) << a.action;
    EXPECT_TRUE(bindKey("gas", "up")) << "the key it has already, in any case";
    EXPECT_FALSE(Prefs::hasKey("bind_gas")) << "nothing changed, nothing written";

    ASSERT_TRUE(bindKey("gas", "x"));
    EXPECT_EQ(Prefs::getString("bind_gas"), "X") << "saved as SDL writes it";
    ASSERT_TRUE(bindKey("camera", "Up"));  // gas had no hold on Up any more: no swap
    EXPECT_EQ(boundKey("gas"), "X");
    ASSERT_TRUE(bindKey("brake", "G"));  // the gear's key: the gear takes Down
    EXPECT_EQ(boundKey("brake"), "G");
    EXPECT_EQ(boundKey("gear"), "Down");
    EXPECT_FALSE(bindKey("gas", "Hyper7"));
    EXPECT_FALSE(bindKey("fly", "F"));
    EXPECT_EQ(boundKey("gas"), "X");

    // A new run keeps them, and they drive and press as bound.
    restart();
    EXPECT_EQ(boundKey("gas"), "X");
    const media::DriveKeyCodes codes = driveKeyCodes();
    EXPECT_EQ(codes.gas[0], media::scancodeNamed("X"));
    EXPECT_EQ(codes.gas[1], media::scancodeNamed("W")) << "W still drives beside the chosen key";
    EXPECT_EQ(codes.brake[0], media::scancodeNamed("G"));
    bool gearOnDown = false, cameraOnUp = false;
    for (const KeyBinding& b : keyBindings()) {
        gearOnDown |= b.key == "Down" && b.button == "gearbtn";
        cameraOnUp |= b.key == "Up" && b.button == "OnClickCam";
    }
    EXPECT_TRUE(gearOnDown);
    EXPECT_TRUE(cameraOnUp);
    ASSERT_TRUE(bindKey("handbrake", "W"));
    EXPECT_EQ(driveKeyCodes().gas[1], 0) << "a second key another action took";

    resetKeyBindings();
    for (const KeyAction& a : keyActions()) EXPECT_EQ(boundKey(a.action), a.defaultKey) << a.action;
    EXPECT_EQ(driveKeyCodes(), media::DriveKeyCodes{});
    EXPECT_FALSE(Prefs::hasKey("bind_left")) << "a key never changed is not written by a reset either";
}

TEST_F(KeyBindings, ASavedNameThatNamesNoKeyWarnsOnceAndTheDefaultIsUsed) {
    Prefs::setString("bind_back", "Hyper7");
    Prefs::setString("bind_gear", "");
    LogCapture::take();
    EXPECT_EQ(boundKey("back"), "Escape");
    EXPECT_EQ(boundKey("gear"), "G");
    EXPECT_EQ(boundKey("back"), "Escape");
    std::vector<std::string> warnings;
    for (const auto& l : LogCapture::take())
        if (l.level == "warning") warnings.push_back(l.text);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "bind_back: no key is named \"Hyper7\"; the default \"Escape\" is used",
                            "bind_gear: no key is named \"\"; the default \"G\" is used"}));
    EXPECT_EQ(Prefs::getString("bind_back"), "Hyper7") << "the saved game is left as it was";
    ASSERT_TRUE(bindKey("back", "Escape"));
    EXPECT_EQ(Prefs::getString("bind_back"), "Escape") << "choosing the default mends it";
}

// Pad buttons: saved under their own keys by SDL's names; a saved name that is no pad
// button the settings offer (unknown, empty, or A, which presses the focused widget) warns
// once and gives the default; a name is taken in any case.
TEST_F(KeyBindings, PadButtonsSavedUnderTheirOwnKeysAndBadSavedNamesGiveTheDefault) {
    ASSERT_TRUE(bindPadButton("camera", "LeftShoulder"));
    EXPECT_EQ(Prefs::getString("padbind_camera"), "leftshoulder");
    EXPECT_FALSE(bindPadButton("camera", "a")) << "A works the focus ring";
    EXPECT_FALSE(bindPadButton("horn", "b"));
    Prefs::setString("padbind_back", "turbo");
    Prefs::setString("padbind_gear", "a");
    LogCapture::take();
    EXPECT_EQ(boundPadButton("back"), "b");
    EXPECT_EQ(boundPadButton("gear"), "y");
    EXPECT_EQ(boundPadButton("back"), "b");
    std::vector<std::string> warnings;
    for (const auto& l : LogCapture::take())
        if (l.level == "warning") warnings.push_back(l.text);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "padbind_back: no gamepad button to bind is named \"turbo\"; the default \"b\" is used",
                            "padbind_gear: no gamepad button to bind is named \"a\"; the default \"y\" is used"}));
    bool cameraOnShoulder = false;
    for (const KeyBinding& b : padBindings()) cameraOnShoulder |= b.button == "OnClickCam" && b.key == "leftshoulder";
    EXPECT_TRUE(cameraOnShoulder);
    resetPadBindings();
    EXPECT_EQ(Prefs::getString("padbind_camera"), "rightshoulder");
    EXPECT_EQ(Prefs::getString("padbind_back"), "b") << "a reset mends a bad saved name";
}
