// The driving scene: every course, start pose and vehicle, the environment, the
// cameras and the in-play interface, wired to the scene's controller.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "ads/AllAdsSettings.h"
#include "content/CourseBuilder.h"
#include "content/GameConfig.h"
#include "content/Scenes.h"
#include "content/SceneParts.h"
#include "content/VehicleLamps.h"
#include "content/ui/Widgets.h"
#include "content/world/Scenery.h"
#include "content/world/WorldLook.h"
#include "gameplay/CarControlType.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelSelection.h"
#include "gameplay/PauseWhenAway.h"
#include "gameplay/SoundVolumes.h"
#include "gameplay/SteeringSettings.h"
#include "gameplay/PlayerControlM.h"
#include "looks/EngineSound.h"
#include "looks/FinishView.h"
#include "looks/MirrorFrame.h"
#include "looks/MirrorRig.h"
#include "looks/WorldBackdrop.h"
#include "platform/Meshes.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "props/CameraPinch.h"
#include "props/EnvironmentManager.h"
#include "props/fadeout.h"
#include "props/finditem.h"
#include "props/mirrorcolcheck.h"
#include "vehicle/VehicleFactory.h"

namespace ts::content {

namespace {

using ts::SceneObject;

MeshRenderer& meshOn(SceneObject& o, Mesh mesh, MaterialRef mat) {
    auto& r = o.add<MeshRenderer>();
    r.mesh = std::make_shared<const Mesh>(std::move(mesh));
    r.setSharedMaterial(std::move(mat));
    return r;
}

using namespace ui;

// ---- the world ----

// A dressed level's environment manager with everything it switches: the course's own
// road and the verges' material (the yard's, made for this scene), the two skies, the
// four textures, and the snow and forest scenery and the falling snow, drawn only.
// Returns the road, for the course's ground.
MaterialRef buildDressing(int level, WorldSetting setting, const WorldLook& look, EName dressing, MaterialRef verges) {
    auto& holder = createObject("EnvironmentManager");
    auto& env = holder.add<EnvironmentManager>();
    env.EnvirementName = dressing;
    env.Road = material("Road", {1, 1, 1, 1}, "tarmac");
    env.RoadSides = std::move(verges);
    env.SnowSkyBox = material("SnowSkyBox", snowSky(look));
    env.ForestSkyBox = material("ForestSkyBox", forestSky(look));
    env.SnowTexture = "snow_verge";
    env.SnowRoadTexture = "snow_road";
    env.ForestRoadTexture = "forest_road";
    env.ForestSideTexture = "forest_floor";
    auto& snow = createObject("SnowEnvirementEelemets", &holder);
    fillDressingScenery(snow, level, setting, EName::Snow);
    env.SnowEnvirementEelemets = &snow;
    auto& forest = createObject("ForestEnvirementElements", &holder);
    fillDressingScenery(forest, level, setting, EName::Forest);
    env.ForestEnvirementElements = &forest;
    auto& fall = createObject("SnowFall", &holder);
    fall.setLayer(kWeatherLayer);
    auto& flakes = fall.add<ParticleField>();
    flakes.count = 3000;
    flakes.extent = {32, 14, 32};
    flakes.above = 3.5f;
    flakes.size = 0.11f;
    env.SnowFall = &fall;
    return env.Road;
}

// The world round the courses; returns the chosen course's own road when its level is
// dressed (null otherwise).
MaterialRef buildEnvironment(GameManager& gm) {
    const int level = LevelSelection::Level_No;
    const WorldSetting setting = gameConfig().worldAt(level).setting;
    const std::optional<EName> dressing = levelEnvironment(level);
    const WorldLook look = dressing ? dressedLook(worldLook(setting), *dressing) : worldLook(setting);
    applyWorldLook(look);

    // The yard around the courses, far past the fog; each course brings its own ground
    // just above it.
    constexpr float kYard = 1200;
    auto& ground = createObject("Yard");
    ground.setPosition({0, -0.55f, 0});
    auto yard = material("yard", look.yardColour, look.yardTexture);
    yard->mainTextureScale = Vec2(kYard / look.yardTile);
    meshOn(ground, meshes::box({kYard, 1, kYard}), yard).castShadows = false;  // flat: it only receives
    ground.add<BoxCollider>().setSize({400, 1, 400});  // as far as anyone drives

    // Four sets on the horizon: 0, 1 and 3 from level 41 on, 2 up to level 40.
    auto& env = createObject("Environment");
    for (int i = 0; i < 4; ++i) {
        auto& piece = createObject("envExtraobjects" + std::to_string(i), &env);
        fillHorizonSet(piece, i);
        gm.envExtraobjects.push_back(&piece);
    }
    buildScenery(level, setting, dressing);

    auto& sun = createObject("Directional Light");
    sun.setEulerAngles(look.sunAngles);
    auto& light = sun.add<Light>();
    light.kind = Light::Kind::Directional;
    light.colour = look.sunColour;
    light.intensity = look.sunIntensity;
    light.shadows = true;

    return dressing ? buildDressing(level, setting, look, *dressing, yard) : nullptr;
}

void buildCourses(GameManager& gm, const MaterialRef& road) {
    auto& root = createObject("LevelsData");
    createObject("Placeholder", &root);  // child 0: removed at start
    auto& container = createObject("Courses", &root);
    createObject("Course0", &container);  // child 0 of the container stays
    for (int n = 1; n <= kLevelCount; ++n) {
        auto& course = createObject("Course" + std::to_string(n), &container);
        course.setActive(false);
        if (courseFilter() < 0 || courseFilter() == n)
            attachCourse(course, n, n == LevelSelection::Level_No ? road : nullptr);
    }
    container.setActive(false);
    gm.LevelsData = &root;

    auto& poses = createObject("playerpositions");
    for (int n = 0; n <= kLevelCount; ++n) {
        auto& p = createObject("StartPose" + std::to_string(n), &poses);
        Pose pose = startPose(n);
        p.setPosition(pose.position);
        p.setRotation(pose.rotation);
    }
    gm.playerpositions = &poses;
}

struct CarRefs {
    TextLabel* totalCrashes = nullptr;
    SceneObject* crashImg = nullptr;
    SceneObject* carcontrolbuttons = nullptr;
    SceneObject* cameraFinishPoint = nullptr;
    SceneObject* cameracar = nullptr;
    SceneObject* mirrors = nullptr;
    SceneObject* mirrorBg = nullptr;
    SceneObject* lvlCompltCam = nullptr;
    AudioSource* CoinsSound = nullptr;
};

void buildVehicles(GameManager& gm, const CarRefs& refs, bool night) {
    auto& cars = createObject("PlayerCars");
    auto crashMat = material("crashed", {0.85f, 0.15f, 0.1f, 1});
    auto flash = material("flash", {1, 0.9f, 0.2f, 1});
    for (int i = 0; i < vehicle::kVehicleCount; ++i) {
        SceneObject& car = vehicle::buildVehicle(cars, i);
        car.setTag("Player");
        car.get<VehicleController>()->headlights = night;
        brakeLampsByLightscript(car);
        auto& rules = car.add<PlayerControlM>();
        rules.totalCrashes = refs.totalCrashes;
        rules.crashImgs = {refs.crashImg};
        rules.carcontrolbuttons = refs.carcontrolbuttons;
        rules.cameraFinishPoint = refs.cameraFinishPoint;
        rules.cameracar = refs.cameracar;
        rules.mirrors = refs.mirrors;
        rules.mirrorBg = refs.mirrorBg;
        rules.lvlCompltCam = refs.lvlCompltCam;
        rules.mat = crashMat;
        rules.CoinsSound = refs.CoinsSound;
        for (const char* sensor : {"frontcol", "backcol"})
            if (SceneObject* s = car.findChild(sensor)) {
                auto& check = s->add<mirrorcolcheck>();
                check.mirrorFront = refs.mirrorBg->child(0);
                check.mirrorBack = refs.mirrorBg->child(1);
                check.mirrorimage = refs.mirrorBg;
            }
        SceneObject* body = car.findChild("Body");
        rules.changeMatM = body ? body : &car;
        rules.NewMaterial = flash;
        if (auto* r = rules.changeMatM->get<MeshRenderer>()) rules.oldMaterial = r->sharedMaterial();
        car.setActive(false);
    }
    gm.PlayerCars = &cars;
}

// ---- the interface ----

void buildGameplayPanel(GameManager& gm, SceneObject& canvas, CarRefs& refs) {
    auto& play = panel(canvas, "GamePlayPanel", true, theme::kClear);
    gm.GamePlayPanel = &play;

    // Top left: chips of cash, level and crashes left, each number beside its icon.
    auto chip = [&play](const std::string& name, Vec2 pos, Vec2 size) -> SceneObject& {
        return image(play, name, kTopLeft, pos, size, "rounded", theme::kChip).object();
    };
    auto leftLabel = [](SceneObject& parent, const std::string& name, Vec2 pos, Vec2 size, std::string text,
                        float font) -> TextLabel& {
        auto& t = label(parent, name, kLeft, pos, size, std::move(text), font);
        t.align = TextLabel::Align::Left;
        return t;
    };
    auto& cash = chip("CashChip", {24, -24}, {250, 84});
    image(cash, "CashIcon", kLeft, {12, 0}, {60, 60}, "coin");
    gm.TotalCash = &leftLabel(cash, "TotalCash", {86, 0}, {154, 70}, "0", theme::kValueFont);
    auto& level = chip("LevelChip", {290, -24}, {210, 84});
    leftLabel(level, "LevelCaption", {18, 0}, {110, 70}, "LEVEL", theme::kSmallCaptionFont).colour = theme::kChipCaption;
    gm.LevelNo = &leftLabel(level, "LevelNo", {130, 0}, {72, 70}, "1", theme::kValueFont);
    auto& crashes = chip("CrashChip", {24, -120}, {380, 84});
    image(crashes, "CrashIcon", kLeft, {12, 0}, {60, 60}, "crash");
    refs.totalCrashes = &leftLabel(crashes, "totalCrashes", {86, 0}, {70, 70}, "0", theme::kValueFont);
    leftLabel(crashes, "CrashCaption", {158, 0}, {210, 70}, "CRASHES LEFT", theme::kSmallCaptionFont).colour =
        theme::kChipCaption;
    // The level's clock, below the crashes.
    auto& clock = chip("TimeChip", {24, -216}, {250, 84});
    leftLabel(clock, "TimeCaption", {18, 0}, {80, 70}, "TIME", theme::kSmallCaptionFont).colour = theme::kChipCaption;
    gm.runTimeTxt = &leftLabel(clock, "RunTime", {100, 0}, {140, 70}, "0:00.0", theme::kValueFont);
    auto& crash = image(play, "crashImgs0", kTop, {0, -300}, {240, 150}, "crashed").object();
    crash.add<fadeout>();  // each crash shows it, then it fades
    crash.setActive(false);
    refs.crashImg = &crash;
    // The top right 640x100 stays free for the banner ad; the row starts below it.
    button(play, "OnClickCam", kTopRight, {-310, -130}, {120, 120}, "", [&gm] { gm.OnClickCam(); },
           theme::icon("camera"));
    button(play, "OnClickSettings", kTopRight, {-170, -130}, {120, 120}, "", [&gm] { gm.OnClickSettings(); },
           theme::icon("settings"));
    button(play, "OnClickPause", kTopRight, {-30, -130}, {120, 120}, "", [&gm] { gm.OnClickPause(); },
           theme::icon("pause"));

    // Mirror view at the top centre: the frame with a front and a rear view, shown by
    // the car's sensors while an obstacle is close. It hangs below the banner's height,
    // so a 4:3 screen fits it between the chips and the buttons.
    auto& mirrorBg = image(play, "mirrorBg", kTop, {0, -110}, {600, 170}, "mirrorframe").object();
    struct View { const char* name; Vec2 anchor; float x; const char* picture; const char* caption; };
    for (const View& v : {View{"mirrorFront", kLeft, 14, "frontview", "FRONT"},
                          View{"mirrorBack", kRight, -14, "rearview", "REAR"}}) {
        auto& view = createObject(v.name, &mirrorBg);
        at(view, v.anchor, {v.x, 0}, {280, 142});
        view.add<Image>().picture = v.picture;
        label(view, "Caption", kBottom, {0, 4}, {200, 30}, v.caption, 24, theme::kMirrorCaption);
        view.setActive(false);
    }
    mirrorBg.setActive(false);
    refs.mirrorBg = &mirrorBg;

    // Right column, under the buttons: the speed limit, then the gear lever.
    label(play, "SpeedCaption", kTopRight, {-222, -270}, {130, 72}, "MAX km/h", theme::kSmallCaptionFont);
    auto& speed = createObject("m_Dropdown", &play);
    at(speed, kTopRight, {-30, -270}, {190, 72});
    speed.add<Image>().picture = "rounded";
    image(speed, "Arrow", kRight, {-14, 0}, {44, 44}, "arrow_down", theme::kPanelInk);
    auto& dropdown = speed.add<Dropdown>();
    dropdown.options = {"40", "50", "60"};
    gm.m_Dropdown = &dropdown;

    // One lever: R at the top, D at the bottom, the knob at the gear it is in and that
    // letter lit. The bar is the knob's slot; only the lever takes fingers.
    gm.gearimgs = {"gear_reverse", "gear_drive"};
    auto& gear = button(play, "gearbtn", kRight, {-30, -20}, {130, 260}, "", [&gm] { gm.gearbtnpressed(); },
                        theme::icon(gm.gearimgs[1]));
    gm.gearbtn = &gear;
    auto& bar = createObject("gearbar", &gear.object());
    at(bar, kCentre, {0, 0}, {44, 150});
    gm.gearbar = &bar.add<ScrollBar>();  // 0 drive, 1 reverse; starts in drive
    gm.gearbar->interactable = false;
    gm.gearbar->handlePicture = "gearknob";
    gear.object().add<LeverControl>().position = gm.gearbar;

    // On-screen driving controls.
    auto& controls = createObject("carcontrolbuttons", &play);
    fill(controls);
    controls.add<OnScreenControls>();
    controls.add<CarControlType>();
    refs.carcontrolbuttons = &controls;
    image(controls, "SteeringWheel", kBottomLeft, {60, 60}, {340, 340}, "wheel").object().add<WheelControl>();
    button(controls, "SteerLeft", kBottomLeft, {60, 60}, {170, 170}, "", {}, theme::icon("left"))
        .object().add<SteerButtonControl>().direction = -1;
    button(controls, "SteerRight", kBottomLeft, {270, 60}, {170, 170}, "", {}, theme::icon("right"))
        .object().add<SteerButtonControl>().direction = 1;
    image(controls, "Tilt", kBottomLeft, {60, 60}, {340, 120}, "tilt");
    auto& stick = image(controls, "Joystick", kBottomLeft, {60, 60}, {300, 300}, "joystick").object();
    stick.add<JoystickControl>();
    image(stick, "Knob", kCentre, {0, 0}, {120, 120}, "knob");
    button(controls, "Accelerator", kBottomRight, {-60, 60}, {150, 250}, "", {}, theme::icon("pedal_gas"))
        .object().add<PedalControl>().pedal = PedalControl::Pedal::Gas;
    button(controls, "Brake", kBottomRight, {-240, 60}, {170, 170}, "", {}, theme::icon("pedal_brake"))
        .object().add<PedalControl>().pedal = PedalControl::Pedal::Brake;
    auto& handbrake =
        button(controls, "Handbrake", kBottomRight, {-440, 60}, {150, 150}, "", {}, theme::icon("handbrake"));
    handbrake.object().add<HandbrakeButton>();
}

// A panel over the world it hides: the last frame from before it came up, dimmed and soft.
SceneObject& worldPanel(SceneObject& canvas, const std::string& name) {
    auto& p = panel(canvas, name, false, theme::kWorldBehind, kWorldSnapshot);
    p.add<WorldBackdrop>();
    return p;
}

void buildPanels(GameManager& gm, SceneObject& canvas, CarControlType& controlType, SoundVolumes& volumes) {
    auto& coins = createObject("CoinsCash", &canvas);
    at(coins, kCentre, {0, 100}, {420, 140});
    coins.add<Image>().picture = "cashpopup";
    coins.add<fadeout>();
    label(coins, "Amount", kCentre, {0, 0}, {400, 120}, "+250", 64);
    coins.setActive(false);
    gm.CoinsCash = &coins;

    using theme::flat;
    // A card behind a panel's contents: a dark header band over a light face.
    auto lightCard = [](SceneObject& panel, const std::string& name, Vec2 size, float y) {
        card(panel, name, kCentre, {0, y}, size, "panel", theme::kWhite);
    };

    auto& pause = worldPanel(canvas, "PausePanel");
    lightCard(pause, "PauseCard", {700, 760}, 10);
    label(pause, "Title", kCentre, {0, 305}, {600, 110}, "PAUSED", theme::kTitleFont);
    button(pause, "OnClickResume", kCentre, {0, 110}, {420, 120}, "RESUME", [&gm] { gm.OnClickResume(); },
           flat(theme::kPanelGo)).object().add<FirstFocus>();
    button(pause, "OnClickRestart", kCentre, {0, -50}, {420, 120}, "RESTART", [&gm] { gm.OnClickRestart(); },
           flat(theme::kPanelAgain));
    button(pause, "OnClickHome", kCentre, {0, -210}, {420, 120}, "HOME", [&gm] { gm.OnClickHome(); },
           flat(theme::kPanelHome));
    gm.PausePanel = &pause;

    auto& won = worldPanel(canvas, "levelCompletePanel");
    // One column, all buttons in the card's middle third: the medium rectangle ad takes the
    // bottom right of the screen, which at 4:3 reaches within 230 units of the middle.
    lightCard(won, "levelCompleteCard", {1000, 890}, -20);
    label(won, "Title", kCentre, {0, 340}, {900, 110}, "LEVEL COMPLETE", theme::kTitleFont);
    // The parking rating, the run's time and crashes, and whether it beat the level's best,
    // all on the card's face under its header band (the top 19% of the card, down to 256).
    for (int n = 0; n < 3; ++n)
        gm.runStars.push_back(&image(won, "RunStar" + std::to_string(n), kCentre, {float(n - 1) * 125, 190},
                                     {105, 105}, gm.starOff));
    // The cash paid starts just right of its coin, so the two read as one figure.
    image(won, "CashIcon", kCentre, {-110, 90}, {90, 90}, "coin");
    gm.CoinsCompletetxt = &label(won, "CoinsCompletetxt", kCentre, {120, 90}, {340, 90}, "0", theme::kBigValueFont,
                                 theme::kPanelInk);
    gm.CoinsCompletetxt->align = TextLabel::Align::Left;
    gm.runResultTxt = &label(won, "RunResult", kCentre, {0, 10}, {900, 60}, "", theme::kCaptionFont, theme::kPanelInk);
    auto& best = label(won, "NewBest", kCentre, {0, -50}, {500, 50}, "New best!", theme::kCaptionFont,
                       theme::kPanelGo);
    best.object().setActive(false);
    gm.newBest = &best.object();
    button(won, "OnClickNext", kCentre, {0, -140}, {420, 110}, "NEXT", [&gm] { gm.OnClickNext(); },
           flat(theme::kPanelGo)).object().add<FirstFocus>();
    button(won, "OnClickRestart", kCentre, {0, -265}, {420, 110}, "RESTART", [&gm] { gm.OnClickRestart(); },
           flat(theme::kPanelAgain));
    button(won, "OnClickHome", kCentre, {0, -390}, {420, 110}, "HOME", [&gm] { gm.OnClickHome(); },
           flat(theme::kPanelHome));
    gm.levelCompletePanel = &won;

    auto& lost = worldPanel(canvas, "levelFailedPanel");
    // One column in the card's middle, as on the won card, clear of the medium rectangle ad.
    lightCard(lost, "levelFailedCard", {1000, 800}, 0);
    label(lost, "Title", kCentre, {0, 324}, {900, 110}, "LEVEL FAILED", theme::kTitleFont);
    image(lost, "CashIcon", kCentre, {-110, 165}, {90, 90}, "coin");
    gm.coinsFailTxt = &label(lost, "coinsFailTxt", kCentre, {120, 165}, {340, 100}, "0", theme::kBigValueFont,
                             theme::kPanelInk);
    gm.coinsFailTxt->align = TextLabel::Align::Left;
    gm.lostReasonTxt = &label(lost, "LostReason", kCentre, {0, 80}, {900, 50}, "", theme::kCaptionFont,
                              theme::kPanelInk);
    button(lost, "OnClickRestart", kCentre, {0, -20}, {420, 110}, "RESTART", [&gm] { gm.OnClickRestart(); },
           flat(theme::kPanelAgain)).object().add<FirstFocus>();
    button(lost, "OnClickHome", kCentre, {0, -145}, {420, 110}, "HOME", [&gm] { gm.OnClickHome(); },
           flat(theme::kPanelHome));
    button(lost, "WatchVideoToContinu", kCentre, {0, -270}, {420, 110}, "WATCH VIDEO",
           [&gm] { gm.WatchVideoToContinu(); }, flat(theme::kPanelVideo));
    gm.levelFailedPanel = &lost;

    auto& settings = panel(canvas, "SettingsPanel", false, theme::kDim);
    // Fits the shortest canvas (21:9, about 935 units high) and the narrowest (4:3, 1660 wide).
    lightCard(settings, "SettingsCard", {1400, 880}, 0);
    label(settings, "Title", kCentre, {0, 375}, {900, 100}, "SETTINGS", theme::kTitleFont);
    const char* captions[3] = {"WHEEL", "BUTTONS", "TILT"};
    for (int n = 0; n < 3; ++n) {
        auto& b = button(settings, "SelectControlType" + std::to_string(n), kCentre, {float(n - 1) * 420, 150},
                         {360, 200}, captions[n], [&controlType, n] { controlType.SelectControlType(n); },
                         flat(theme::kWhite, "control" + std::to_string(n)));
        if (SceneObject* caption = b.object().findChild("Text")) {  // under the card's picture
            auto* r = caption->get<UiRect>();
            r->anchorMin = {0, 0};
            r->anchorMax = {1, 0.3f};
        }
        auto& hl = createObject("highlights" + std::to_string(n), &b.object());
        rect(hl, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {24, 24});
        hl.add<Image>().picture = "highlight";
        hl.setActive(false);
        controlType.highlights.push_back(&hl);
    }
    // Sliders under their captions: the steering sensitivity beside the tilt's straight-ahead,
    // then the two volumes, as in the menu's settings.
    auto slider = [&settings](const std::string& name, const char* caption, Vec2 at_) {
        auto& text = label(settings, name + "Caption", kCentre, {at_.x, at_.y + 45}, {400, 40}, caption,
                           theme::kSmallCaptionFont, theme::kPanelInk);
        auto& bar = createObject(name, &settings);
        at(bar, kCentre, at_, {400, 36});
        auto& track = bar.add<Image>();  // dark under the white handle, on the light card
        track.picture = "rounded";
        track.colour = {theme::kPanelInk.r, theme::kPanelInk.g, theme::kPanelInk.b, 0.6f};
        return std::pair{&bar.add<ScrollBar>(), &text};
    };
    auto& steering = gm.object().add<SteeringSettings>();  // awake from the start: the sensitivity applies at once
    std::tie(steering.sensitivity, steering.sensitivityTxt) = slider("steerSensitivity", "", {-240, -45});
    button(settings, "CalibrateTilt", kCentre, {240, -20}, {400, 90}, "CALIBRATE TILT",
           [&steering] { steering.CalibrateTilt(); }, flat(theme::kPanelGo));
    steering.calibrateTxt = &label(settings, "calibrateTxt", kCentre, {240, -90}, {500, 36}, "", 24,
                                   theme::kPanelInk);
    volumes.effects = slider("effectsVolume", "EFFECTS VOLUME", {-240, -200}).first;
    volumes.engine = slider("engineVolume", "ENGINE VOLUME", {240, -200}).first;
    button(settings, "SettingOff", kCentre, {0, -345}, {420, 100}, "CLOSE", [&gm] { gm.SettingOff(); },
           flat(theme::kPanelHome));
    gm.SettingsPanel = &settings;

    auto& loading = panel(canvas, "loadingPanel", true, theme::kWhite, "loading");
    label(loading, "Text", kBottom, {0, 120}, {600, 100}, "LOADING...", theme::kBigValueFont, theme::kLoadingText);
    gm.loadingPanel = &loading;
}

}  // namespace

void buildDrivingScene() {
    // The ads manager's copy, configured like the other scenes' (it is the live one when a
    // run starts here).
    configureAds(createObject("AllAdsSettings").add<AllAdsSettings>(), gameConfig());

    createObject("finditem").add<finditem>();  // adjusts the live course's props after the start

    auto& controller = createObject("GameManager");
    auto& gm = controller.add<GameManager>();
    controller.add<PauseWhenAway>().manager = &gm;
    auto& volumes = controller.add<SoundVolumes>();  // the stored effects and engine volumes

    buildCourses(gm, buildEnvironment(gm));

    CarRefs refs;
    auto& chase = createObject("cameracar");
    chase.setTag("MainCamera");  // the props' main camera: pinch zoom, camera-facing signs
    chase.add<Camera>().depth = 0;
    chase.add<ChaseCamera>();
    chase.add<CameraPinch>();  // two fingers zoom; otherwise a drag orbits the view
    refs.cameracar = &chase;

    auto& finish = createObject("cameraFinishPoint");
    finish.add<Camera>().depth = 1;
    finish.add<FinishView>();
    finish.setActive(false);
    refs.cameraFinishPoint = &finish;

    auto& completeCam = createObject("lvlCompltCam");
    completeCam.add<Camera>().depth = 2;
    completeCam.get<Camera>()->clear = Camera::Clear::DepthOnly;
    completeCam.get<Camera>()->cullingMask = 1u << 5;  // only the completion effects' layer
    refs.lvlCompltCam = &completeCam;

    // Mirror views: two cameras on the car into small textures, near things only.
    auto& mirrors = createObject("mirrors");
    auto& rig = mirrors.add<MirrorRig>();
    for (int back = 0; back < 2; ++back) {
        auto& eye = createObject(back ? "mirrorBackCam" : "mirrorFrontCam", &mirrors);
        eye.setLocalPosition({0, 1.1f, back ? -2.4f : 2.4f});
        eye.setLocalEulerAngles({14, back ? 180.0f : 0.0f, 0});
        auto& cam = eye.add<Camera>();
        cam.depth = -1;
        // As wide as the whole mirror frame (4:1); half a frame shows the middle of it.
        cam.fieldOfView = 40;
        cam.farClip = 45;
        cam.refreshEvery = 2;
        cam.target = std::make_shared<RenderTexture>(RenderTexture{back ? "rearview" : "frontview", 512, 128});
        cam.setEnabled(false);
        (back ? rig.backCam : rig.frontCam) = &cam;
    }
    refs.mirrors = &mirrors;

    auto& glass = createObject("glassbreak");
    glass.add<AudioSource>().clip = "glassbreak";
    auto& coinSound = createObject("CoinsSound");
    auto& coinAudio = coinSound.add<AudioSource>();
    coinAudio.clip = "cash";
    refs.CoinsSound = &coinAudio;
    auto& engine = createObject("EngineSound");
    auto& hum = engine.add<AudioSource>();
    hum.clip = "engine";
    hum.group = "engine";  // its own volume in the settings
    hum.loop = true;
    engine.add<EngineSound>();

    auto& canvas = createObject("Canvas");
    fill(canvas);
    buildGameplayPanel(gm, canvas, refs);
    buildPanels(gm, canvas, *refs.carcontrolbuttons->get<CarControlType>(), volumes);
    // The back key's button: with no place on the canvas it is never drawn and never
    // under a finger, so only the key presses it.
    auto& back = createObject("OnBackPressed", &canvas);
    back.add<Button>().addListener([&gm] { gm.OnBackPressed(); });
    rig.frontView = refs.mirrorBg->child(0);
    rig.backView = refs.mirrorBg->child(1);
    auto& frame = refs.mirrorBg->add<MirrorFrame>();
    frame.front = rig.frontView;
    frame.back = rig.backView;
    frame.cameras = &mirrors;

    buildVehicles(gm, refs, worldLook(gameConfig().worldAt(LevelSelection::Level_No).setting).night);
}

}  // namespace ts::content
