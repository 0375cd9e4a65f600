// Gamepads: the pads' state as a table of readings, and real SDL game controllers made as
// virtual joysticks (no device needed) plugged into the input system and out again.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/media/Gamepads.h"
#include "engine/media/InputSystem.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

using namespace ts;
using media::DriveKeys;
using media::Gamepads;
using Nav = Input::NavAction;

namespace {

// Checks the gamepad path from single readings up to a whole input system. The first tests feed
// axis and button values straight into a Gamepads object and compare the driving state, focus
// moves and presses that come out; time passes there only through tick. The motion sensor test
// checks two conversion functions on their own. The last test plugs SDL virtual joysticks into an
// InputSystem run by a Runtime, where a change made on the pad takes effect at the next frame or
// input step.
struct Reading {
    int pad;
    const char* name;  // an axis, or a button held down
    float value;
};

// Plays the readings in order into a fresh Gamepads, so a later reading of the same control
// replaces the earlier one: x at 1 and then 0 ends as let go. A name is tried as an axis first and
// taken as a button only if that fails; for a button, a value other than 0 means held.
DriveKeys driveOf(const std::vector<Reading>& readings) {
    Gamepads g;
    for (const Reading& r : readings) {
        if (int a = media::padAxisNamed(r.name); a >= 0) g.axis(r.pad, a, r.value);
        else g.button(r.pad, media::padButtonNamed(r.name), r.value != 0);
    }
    return g.drive();
}

}  // namespace

TEST(Gamepads, NamesAreSdlsGameControllerNamesInAnyCase) {
    EXPECT_EQ(media::padButtonNamed("a"), SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(media::padButtonNamed("Start"), SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(media::padButtonNamed("DPUP"), SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(media::padAxisNamed("leftx"), SDL_CONTROLLER_AXIS_LEFTX);
    EXPECT_EQ(media::padAxisNamed("RightTrigger"), SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // "leftx" is a real name, but of an axis, so the button lookup must refuse it; "a" does the
    // same for the axis lookup below. driveOf relies on this to tell the two apart.
    for (const char* bad : {"", "z", "leftx", "trigger"}) EXPECT_EQ(media::padButtonNamed(bad), -1) << bad;
    for (const char* bad : {"", "a", "lefttriggers"}) EXPECT_EQ(media::padAxisNamed(bad), -1) << bad;
    EXPECT_TRUE(media::padAxisIsTrigger(media::padAxisNamed("lefttrigger")));
    EXPECT_FALSE(media::padAxisIsTrigger(media::padAxisNamed("lefty")));
}

TEST(Gamepads, SticksTriggersAndButtonsGiveTheDriving) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // What a stick or trigger at 0.5 should give: the travel beyond the dead zone is stretched to
    // 0..1, so the output starts from 0 at the zone's edge instead of jumping, and still reaches 1
    // at full deflection.
    const float half = (0.5f - Gamepads::kDeadZone) / (1 - Gamepads::kDeadZone);
    struct Case {
        const char* what;
        std::vector<Reading> readings;
        // In the order gas, brake, steer, handbrake, with steering negative to the left: {0, half,
        // -half, false} is half brake and half left.
        DriveKeys expect;
    } cases[] = {
        {"at rest", {}, {}},
        {"full right, gas", {{0, "leftx", 1}, {0, "righttrigger", 1}}, {1, 0, 1, false}},
        {"half left, brake half", {{0, "leftx", -0.5f}, {0, "lefttrigger", 0.5f}}, {0, half, -half, false}},
        {"inside the dead zone", {{0, "leftx", 0.1f}, {0, "righttrigger", 0.14f}}, {}},
        {"beyond the range is clamped", {{0, "leftx", -7}, {0, "righttrigger", 3}}, {1, 0, -1, false}},
        {"a trigger below rest reads rest", {{0, "lefttrigger", -1}}, {}},
        {"not a number reads rest", {{0, "leftx", 1}, {0, "leftx", nan}}, {}},
        {"X holds the handbrake", {{0, "x", 1}}, {0, 0, 0, true}},
        {"X let go", {{0, "x", 1}, {0, "x", 0}}, {}},
        {"the other stick does not steer", {{0, "rightx", 1}, {0, "lefty", 1}}, {}},
        {"two pads: the larger deflection steers, the deeper pedal counts",
         {{0, "leftx", 0.5f}, {1, "leftx", -1}, {0, "righttrigger", 1}, {1, "righttrigger", 0.5f}, {1, "x", 1}},
         {1, 0, -1, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DriveKeys d = driveOf(c.readings);
        EXPECT_NEAR(d.gas, c.expect.gas, 1e-5f);
        EXPECT_NEAR(d.brake, c.expect.brake, 1e-5f);
        EXPECT_NEAR(d.steer, c.expect.steer, 1e-5f);
        EXPECT_EQ(d.handbrake, c.expect.handbrake);
    }
}

TEST(Gamepads, AnUnpluggedPadLetsGoOfEverything) {
    Gamepads g;
    g.axis(3, SDL_CONTROLLER_AXIS_LEFTX, 1);
    g.axis(3, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    g.button(3, SDL_CONTROLLER_BUTTON_X, true);
    // A second pad holds the same button, so removing pad 3 must clear that pad's state alone and
    // not the combined handbrake.
    g.button(5, SDL_CONTROLLER_BUTTON_X, true);
    g.remove(3);
    EXPECT_EQ(g.drive(), (DriveKeys{0, 0, 0, true})) << "the other pad still holds its handbrake";
    EXPECT_FALSE(g.held(3, SDL_CONTROLLER_BUTTON_X));
    g.remove(5);
    EXPECT_EQ(g.drive(), DriveKeys{});
    EXPECT_EQ(g.count(), 0);
}

TEST(Gamepads, DpadStickAAndBMoveTheFocusAndHeldDirectionsRepeat) {
    Gamepads g;
    std::vector<Nav> moves;
    std::vector<int> presses;
    g.onNavigate = [&](Nav a) { moves.push_back(a); };
    g.onPress = [&](int b) { presses.push_back(b); };

    g.button(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    g.tick(Gamepads::kRepeatDelay - 0.01);
    EXPECT_EQ(moves, std::vector<Nav>{Nav::Down}) << "one move until the repeat delay";
    // Together with the tick before, the time held is the delay plus two repeat intervals. Repeats
    // fall due at the delay and after each interval, which makes three, and with the move at the
    // press itself four. The extra 0.001 keeps rounding from losing the last one.
    g.tick(0.01 + 2 * Gamepads::kRepeatEvery + 0.001);  // a long frame repeats more than once
    EXPECT_EQ(moves, (std::vector<Nav>{Nav::Down, Nav::Down, Nav::Down, Nav::Down}));
    g.button(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    g.tick(5);
    EXPECT_EQ(moves.size(), 4u) << "released: no more repeats";

    moves.clear();
    // The stick, with hysteresis: wobbling between the two thresholds moves once.
    for (float x : {0.3f, 0.7f, 0.5f, 0.65f, 0.4f, 0.3f, 0.9f}) g.axis(0, SDL_CONTROLLER_AXIS_LEFTX, x);
    // Of the values above, 0.7 gives the first Right, the wobble after it gives nothing, and by
    // 0.3 the direction has been let go, so 0.9 gives the second. Centring the stick gives no move
    // of its own.
    g.axis(0, SDL_CONTROLLER_AXIS_LEFTX, 0);
    g.axis(0, SDL_CONTROLLER_AXIS_LEFTY, -1);  // up (SDL's y grows downwards)
    g.axis(0, SDL_CONTROLLER_AXIS_LEFTY, 0);
    g.button(0, SDL_CONTROLLER_BUTTON_A, true);
    g.button(0, SDL_CONTROLLER_BUTTON_A, true);  // no change: no second press
    g.button(0, SDL_CONTROLLER_BUTTON_B, true);
    g.button(0, SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(moves, (std::vector<Nav>{Nav::Right, Nav::Right, Nav::Up, Nav::Press, Nav::Back}));
    // This list was not cleared with the moves, so it still starts with the d-pad press from the
    // top of the test. Stick moves and releases add nothing to it.
    EXPECT_EQ(presses, (std::vector<int>{SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_A,
                                         SDL_CONTROLLER_BUTTON_B}));

    // Two pads holding the same direction are one held direction; it ends with the last.
    moves.clear();
    g.button(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    g.axis(1, SDL_CONTROLLER_AXIS_LEFTX, -1);
    // Pad 1's stick still holds left here, so the direction goes on and nothing new is reported.
    // Only removing pad 1 ends it, which is why the press after that counts as a second move.
    g.button(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    g.remove(1);
    g.button(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(moves, (std::vector<Nav>{Nav::Left, Nav::Left}));
}

TEST(MotionSensor, ReadingsTurnIntoTheScreensAxesForEachDisplayOrientation) {
    // A device upright in its own portrait reads "up" along its y axis; its right edge is x.
    const Vec3 up{0, 9.81f, 0}, rightEdgeUp{9.81f, 0, 0}, flat{0, 0, 9.81f};
    struct Case {
        int orientation;
        Vec3 device, screen;
    } cases[] = {
        {SDL_ORIENTATION_PORTRAIT, up, up},
        {SDL_ORIENTATION_PORTRAIT_FLIPPED, up, -up},
        {SDL_ORIENTATION_LANDSCAPE, rightEdgeUp, up},          // turned so its right edge is the top
        {SDL_ORIENTATION_LANDSCAPE, up, {-9.81f, 0, 0}},      // its top edge is then on the left
        {SDL_ORIENTATION_LANDSCAPE_FLIPPED, -rightEdgeUp, up},  // its left edge the top
        {SDL_ORIENTATION_LANDSCAPE_FLIPPED, up, {9.81f, 0, 0}},
        {SDL_ORIENTATION_UNKNOWN, rightEdgeUp, up},            // taken as landscape
        {SDL_ORIENTATION_LANDSCAPE, flat, flat},
    };
    for (const auto& c : cases) {
        // Landscape turns (x, y) into (-y, x) and flipped landscape into (y, -x), while z, out of
        // the screen, stays. For example (9.81, 0, 0) in landscape becomes (0, 9.81, 0), up on the
        // screen.
        const Vec3 s = media::screenAxes(c.device, c.orientation);
        EXPECT_NEAR(glm::distance(s, c.screen), 0.0f, 1e-5f) << c.orientation << " " << s.x << "," << s.y << "," << s.z;
    }
    // The keyboard's pretend device: turned clockwise, the screen's up leans left.
    const Vec3 right = media::tiltedReading(30);
    // At 30 degrees x is gravity times sine, 9.80665 * 0.5 = 4.903 to the left, and y is gravity
    // times cosine, about 8.49.
    EXPECT_NEAR(right.x, -9.80665f * 0.5f, 1e-4f);
    EXPECT_GT(right.y, 8);
}

// ---- real SDL game controllers, as virtual joysticks ----

namespace {

// Kept outside the classes because SDL's Rumble callback is a plain function pointer and its
// lambda can capture nothing. Pads::SetUp sets it back to 0 for each test.
int rumbles = 0;

// A game controller that exists only inside SDL, plugged in from construction until unplug or
// destruction. If attaching or opening fails, joy_ stays null, so check ok() before moving a
// control.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // One axis and one button for each number in SDL's controller enums, so button() and
        // axis() can pass the enum values straight through as joystick indices.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        desc.Rumble = [](void*, Uint16 low, Uint16 high) -> int {
            // Both strengths at zero is a request to stop, not a rumble, so it is not counted.
            if (low || high) ++rumbles;
            return 0;
        };
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) joy_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { unplug(); }
    bool ok() const { return joy_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joy_, b, down ? 1 : 0); }
    // Keep v within -1 to 1, as 32767 is the most a Sint16 holds. Full left becomes -32767, one
    // short of SDL's lowest value, so the tests compare with a small tolerance.
    void axis(SDL_GameControllerAxis a, float v) { SDL_JoystickSetVirtualAxis(joy_, a, Sint16(v * 32767)); }
    void unplug() {
        // Lets the destructor run after a test has already unplugged the pad by hand.
        if (!joy_) return;
        SDL_JoystickClose(joy_);
        joy_ = nullptr;
        SDL_JoystickDetachVirtual(index_);
    }

private:
    int index_ = -1;
    SDL_Joystick* joy_ = nullptr;
};

class Pads : public ::testing::Test {
protected:
    void SetUp() override {
        input = std::make_unique<media::InputSystem>(ia, nullptr);
        input->onPadDrive = [this](const DriveKeys& d) { drives.push_back(d); };
        rt.addSystem(input.get());
        rumbles = 0;
    }
    void TearDown() override {
        // The runtime was handed a bare pointer, so the system is taken off it before being
        // destroyed.
        rt.removeSystem(input.get());
        input.reset();
    }
    void frame() { rt.frame(1.0 / 60); }

    Runtime rt;
    ui::Interaction ia;
    std::unique_ptr<media::InputSystem> input;
    std::vector<DriveKeys> drives;
};

}  // namespace

TEST_F(Pads, APluggedInPadDrivesPressesRumblesAndLetsGoWhenPulledOut) {
    // One pad button is bound to two widgets, and a press goes to the one that is active. The
    // resume button therefore starts inactive below.
    ASSERT_TRUE(input->bindPadButton("start", "OnClickPause"));
    ASSERT_TRUE(input->bindPadButton("start", "OnClickResume"));
    EXPECT_FALSE(input->bindPadButton("turbo", "OnClickPause"));
    int pauses = 0, resumes = 0;
    auto& pause = createObject("OnClickPause");
    pause.add<Button>().addListener([&] { ++pauses; });
    auto& resume = createObject("OnClickResume");
    resume.add<Button>().addListener([&] { ++resumes; });
    resume.setActive(false);

    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    // The input system learns of the new pad from SDL's events, so it gets a frame before the
    // controls move.
    frame();

    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -1);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    pad.button(SDL_CONTROLLER_BUTTON_X, true);
    frame();
    ASSERT_FALSE(drives.empty());
    EXPECT_NEAR(drives.back().steer, -1, 1e-3f);
    EXPECT_NEAR(drives.back().gas, 1, 1e-3f);
    EXPECT_TRUE(drives.back().handbrake);

    // Start presses the pause button; with the pause panel up, the resume button instead.
    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    frame();
    pad.button(SDL_CONTROLLER_BUTTON_START, false);
    pause.setActive(false);
    resume.setActive(true);
    // The release needs a frame of its own. Start must be seen up before it goes down again, or
    // the second press would be no change.
    frame();
    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    frame();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);

    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    frame();
    EXPECT_EQ(Input::navigation(), std::vector<Nav>{}) << "the frame's moves are gone at its end";
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    input->input();  // the input step alone: the move waits for the frame's update
    EXPECT_EQ(Input::navigation(), std::vector<Nav>{Nav::Up});
    frame();

    Device::vibrate();  // a crash
    frame();
    EXPECT_EQ(rumbles, 1);

    const size_t before = drives.size();
    pad.unplug();  // mid-drive, stick, gas and handbrake held
    frame();
    // Exactly one report follows the unplugging, with everything at rest; without it the last one,
    // full left with gas and handbrake, would stand.
    ASSERT_EQ(drives.size(), before + 1);
    EXPECT_EQ(drives.back(), DriveKeys{});
    EXPECT_EQ(input->gamepads().count(), 0);

    // Plugged in again, it drives again.
    VirtualPad again;
    ASSERT_TRUE(again.ok());
    frame();
    again.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
    frame();
    EXPECT_NEAR(drives.back().brake, 1, 1e-3f);
}
