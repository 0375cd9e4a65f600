// The main menu scene: the menu's panels, the level list, the vehicle store with its
// turntable, the settings, the quit dialog, the privacy panel and the share button.
#include <string>

#include "ads/AllAdsSettings.h"
#include "content/GameConfig.h"
#include "content/MenuBackdrop.h"
#include "content/SceneParts.h"
#include "content/ui/Widgets.h"
#include "content/Scenes.h"
#include "content/StorePictures.h"
#include "content/VehicleLamps.h"
#include "content/world/WorldLook.h"
#include "frontend/GhostSwitch.h"
#include "content/KeyBindings.h"
#include "frontend/KeyRebinding.h"
#include "frontend/MenuManager.h"
#include "frontend/RotateSample.h"
#include "frontend/ShareAppLink.h"
#include "frontend/StoreManager.h"
#include "frontend/swipe.h"
#include "gameplay/LevelSelection.h"
#include "gameplay/SoundVolumes.h"
#include "gameplay/SteeringSettings.h"
#include "looks/DrawnWhileShown.h"
#include "looks/LevelLooks.h"
#include "looks/StoreLooks.h"
#include "looks/ThemeBackdrop.h"
#include "looks/TurntableMount.h"
#include "props/MirrorReflection.h"
#include "props/Rotation.h"
#include "props/TouchRotation.h"
#include "props/cameramovement.h"
#include "props/seletioncutscnee.h"
#include "props/setcamerarot.h"
#include "platform/Meshes.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Rendering.h"
#include "platform/Tween.h"
#include "platform/Vehicle.h"
#include "vehicle/VehicleFactory.h"

namespace ts::content {

namespace {

using namespace ui;

constexpr int kLevelButtons = 100;

// The store's camera: looking down at this pitch on a point over the turntable's middle
// from this far; for its first second a little more down.
constexpr Vec3 kStoreAim{0, 0.8f, 0};
constexpr float kStorePitch = 12, kStoreDistance = 7.67f, kStoreFirstTilt = 6;
// The menu's orbit: pitch, first heading and distance from the backdrop's car.
constexpr float kMenuPitch = 6, kMenuFirstHeading = 35, kMenuDistance = 10;

// A round platform that keeps turning, with the store's vehicles on it.
SceneObject& buildTurntable(SceneObject& root, StoreManager& store, const GameConfig& cfg) {
    auto& table = createObject("Turntable", &root);
    auto& disc = createObject("Disc", &table);
    disc.setLocalPosition({0, -0.05f, 0});
    auto& r = disc.add<MeshRenderer>();
    r.mesh = std::make_shared<const Mesh>(meshes::cylinder(3.2f, 0.1f, 48));
    r.setSharedMaterial(material("turntable", {0.26f, 0.31f, 0.42f, 1}));
    // The polished top of the platform: a planar mirror, the car standing on its reflection.
    // On layer 4, so no reflection ever draws it.
    auto& floor = createObject("ShowroomFloor", &table);
    floor.setLayer(4);
    auto& fr = floor.add<MeshRenderer>();
    fr.mesh = std::make_shared<const Mesh>(meshes::cylinder(3.2f, 0.004f, 48));
    fr.castShadows = false;
    auto polish = material("showroom_floor", {0.22f, 0.27f, 0.38f, 1});
    polish->textures["_ReflectionTex"] = "";
    polish->reflectivity = 0.45f;
    fr.setSharedMaterial(polish);
    // The menu draws little else: a sharper reflection than the courses' patches.
    floor.add<MirrorReflection>().m_TextureSize = 512;
    // Turns 30 degrees a second and stops while the player holds the car or the disc.
    auto& hold = table.add<BoxCollider>();
    hold.setSize({6.4f, 2.4f, 6.4f});
    hold.setCenter({0, 1.1f, 0});
    auto& turn = table.add<TouchRotation>();
    turn.target = &table;
    turn.speed = 30;

    auto shadow = material("contact_shadow", {0, 0, 0, 0.7f});
    shadow->mainTexture = "contact_shadow";
    for (int i = 0; i < int(cfg.vehicles.size()); ++i) {
        auto& mount = createObject("Mount" + std::to_string(i), &table);
        SceneObject& car = vehicle::buildVehicle(mount, i);
        brakeLampsByLightscript(car);
        auto& seat = mount.add<TurntableMount>();
        seat.car = &car;
        seat.shadow = shadow;
        car.setTag("Untagged");
        displayOnly(car);
        car.setActive(false);
        _StoreElementProperties e;
        e._Name = cfg.vehicles[size_t(i)].name;
        e._Price = float(cfg.vehicles[size_t(i)].price);
        // The card: four bars from the vehicle's measured driving.
        e.Props = attributesPicture(barsOf(vehicleCards()[size_t(i)]));
        e._Element = &car;
        store.StoreElements.push_back(e);
    }
    return table;
}

// A cash counter: a dark pill with a coin, the label over it.
// Where the screens show the player's cash: top right, below the 640x100 the banner ad takes.
constexpr Vec2 kCashPillAt{-40, -130};

TextLabel& cashPill(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos) {
    auto& pill = image(parent, name + "Pill", anchor, pos, {340, 96}, "menu_button", theme::kPill);
    image(pill.object(), "Coin", kLeft, {14, 2}, {72, 72}, "coin");
    const float shift = anchor.x > 0.5f ? 0.0f : 80.0f;  // the label right of the coin
    return label(parent, name, anchor, {pos.x + shift, pos.y}, {260, 96}, "0", 52, theme::kGold);
}

void buildMainPanel(SceneObject& canvas, MenuManager& menu, StoreManager& store, ShareAppLink& share) {
    // See-through in the middle: the backdrop's road and car show behind the buttons.
    auto& p = panel(canvas, "MenuPanel", true, theme::kWhite, "menu_veil");
    menu.MenuPanel = &p;
    label(p, "Title", kTop, {0, -150}, {1400, 170}, "TIGHT SPOT", 140, theme::kGold);
    label(p, "Tagline", kTop, {0, -320}, {1200, 60}, "Park it. Perfectly.", 42, theme::kSoftText);

    // Left: the game mode; right: the free-cash offer. Each hangs from its side of the
    // screen, so a 4:3 screen does not cut them, and ends above the bottom row on a 21:9 one.
    constexpr float kSideX = 260, kCardY = -130;  // the cards' centres from the sides and the middle
    card(p, "ModeCard", kLeft, {40, kCardY}, {440, 360});
    label(p, "ModeHeading", kLeft, {kSideX - 200, -5}, {400, 60}, "GAME MODE", theme::kCaptionFont, theme::kSoftText);
    card(p, "OfferCard", kRight, {-40, kCardY}, {440, 360});
    image(p, "OfferCoin", kRight, {-kSideX + 65, -25}, {130, 130}, "coin");
    label(p, "OfferText", kRight, {-kSideX + 200, -130}, {400, 60}, "Watch a video for cash", 32, theme::kSoftText);

    auto& play = button(p, "OnclickPlay", kCentre, {0, -40}, {560, 170}, "PLAY", [&menu] {
        menu.OnclickPlay();
        // OnclickPlay leaves the store's display as the last screen left it (hidden after
        // Back): the garage would show no car. The button shows it, as OnclickStore does.
        if (menu.StoreElements) menu.StoreElements->setActive(true);
        menu.showSplashAd();
    }, theme::raised(theme::kGreen));
    play.object().add<FirstFocus>();
    button(p, "OnclickStore", kCentre, {0, -240}, {560, 120}, "GARAGE", [&menu] {
        menu.OnclickStore();
        menu.showMenuads();
    });
    button(p, "OnClickSetting", kBottomLeft, {40, 36}, {116, 116}, "", [&menu] { menu.OnClickSetting(); },
           theme::icon("settings"));
    button(p, "OnClickPrivecyB", kBottomLeft, {186, 46}, {230, 96}, "Privacy", [&menu] { menu.OnClickPrivecyB(); },
           theme::raised(theme::kSlate));
    button(p, "OnClickMoreGames", kBottomRight, {-530, 46}, {280, 96}, "More Games",
           [&menu] { menu.OnClickMoreGames(); }, theme::raised(theme::kSlate));
    button(p, "OnClickRateUs", kBottomRight, {-280, 46}, {230, 96}, "Rate Us", [&menu] { menu.OnClickRateUs(); },
           theme::raised(theme::kSlate));
    button(p, "shareText", kBottomRight, {-40, 46}, {220, 96}, "Share", [&share, &menu] {
        menu.OnClickShare();
        share.shareText();
    }, theme::raised(theme::kSlate));
    button(p, "ShowQuit", kTopLeft, {40, -40}, {200, 96}, "Quit", [&menu] {
        menu.ShowQuit();
        menu.showExitads();
    }, theme::raised(theme::kRed));
    button(p, "showWatchToVideoAd", kRight, {-kSideX + 170, -240}, {340, 110}, "Free Cash",
           [&menu] { menu.showWatchToVideoAd(); }, theme::raised(theme::kOrange));
    store.totalcashMenu = &cashPill(p, "totalcashMenu", kTopRight, kCashPillAt);

    // Two modes; each button's first child is its highlight, a ring around it.
    const char* modes[2] = {"Parking", "Challenge"};
    for (int m = 1; m <= 2; ++m) {
        auto& b = button(p, "modeselectFunt" + std::to_string(m), kLeft, {kSideX - 170, -100 - 135.0f * float(m - 1)},
                         {340, 110}, "", [&menu, m] { menu.modeselectFunt(m); }, theme::raised(theme::kSlate));
        auto& hl = image(b.object(), "Highlight", kCentre, {0, 2}, {376, 140}, "menu_ring", theme::kGold);
        hl.object().setActive(m == 1);
        auto& text = createObject("Text", &b.object());
        rect(text, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 4}, {0, 0});
        auto& t = text.add<TextLabel>();
        t.text = modes[m - 1];
        t.fontSize = 42;
        menu.modebtns.push_back(&b.object());
    }
}

// A carousel of the course themes in the settings, snapping to the nearest one. The
// row opens on its first items: scrolled to the start, the first theme sits at the row's
// left, scrolled to the end the last sits at its right, and scroll position i / (n - 1)
// chooses item i (the middle one is then in the middle). The scroll bar lies inside the
// row, under the items.
swipe& buildSelector(SceneObject& panel) {
    constexpr int kThemes = 5;
    const char* themes[kThemes] = {"City", "Park", "Harbour", "Snow", "Night"};
    constexpr float kRowWidth = 1040, kSpacing = 250, kFrame = 180, kMargin = 50;
    auto& row = createObject("ThemeRow", &panel);
    at(row, kCentre, {270, -290}, {kRowWidth, 300});
    auto& view = row.add<ScrollView>();
    view.horizontal = true;
    view.vertical = false;
    view.normalizedPosition = {0, 0};

    auto& content = createObject("Content", &row);
    rect(content, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {2 * kMargin + kSpacing * float(kThemes - 1) + kFrame, 0});
    view.content = &content;
    auto& items = createObject("swipe", &content);
    fill(items);
    auto& sel = items.add<swipe>();
    sel.colors = {theme::kSwatch, theme::kGold};
    auto& images = createObject("imageContent", &content);
    fill(images);
    sel.imageContent = &images;

    for (int i = 0; i < kThemes; ++i) {
        const float x = kMargin + kSpacing * float(i);
        // Placed by their centres, so the selected one grows in place.
        auto& frame = button(items, "WhichBtnClicked" + std::to_string(i), kLeft, {x, 10}, {kFrame, 220}, themes[i],
                             nullptr, {.picture = "menu_card", .tint = theme::kCard});
        frame.object().get<UiRect>()->pivot = {0.5f, 0.5f};
        frame.object().get<UiRect>()->anchoredPosition.x += kFrame * 0.5f;
        // The name under the swatch.
        auto& caption = *frame.object().child(0)->get<UiRect>();
        caption.anchorMax = {1, 0};
        caption.pivot = {0.5f, 0};
        caption.anchoredPosition = {0, 14};
        caption.size = {0, 50};
        frame.object().child(0)->get<TextLabel>()->fontSize = 32;
        frame.addListener([&sel, &frame] { sel.WhichBtnClicked(&frame); });
        frame.object().setLocalScale({0.8f, 0.8f, 0});
        auto& img = image(images, "Image" + std::to_string(i), kLeft, {x + kFrame * 0.5f, 35}, {120, 120},
                          "menu_disc", sel.colors[0]);
        img.object().get<UiRect>()->pivot = {0.5f, 0.5f};
        img.catchesPointer = false;  // a press on the swatch is a press on its card
        img.object().setLocalScale({0.8f, 0.8f, 0});
    }

    auto& barObj = createObject("scrollbar", &row);
    at(barObj, kBottom, {0, 6}, {420, 18});
    auto& bar = barObj.add<ScrollBar>();
    bar.onValueChanged.push_back([&view](float v) { view.normalizedPosition.x = v; });
    view.horizontalBar = &bar;
    sel.scrollbar = &barObj;
    return sel;
}

// The key list over the settings: each action's caption and its key on a button, in two
// columns, with Reset and Done under them.
void buildKeyList(SceneObject& settings, MenuManager& menu) {
    auto& p = panel(settings, "KeysPanel", false, theme::kWhite, "menu_dim");
    menu.KeysPanel = &p;
    card(p, "Card", kCentre, {0, 0}, {1400, 900});  // fits a 21:9 canvas, about 935 high
    label(p, "Heading", kCentre, {0, 385}, {900, 90}, "Keys", theme::kTitleFont, theme::kGold);
    auto& keys = p.add<KeyRebinding>();
    keys.keyOf = [](const std::string& action) { return boundKey(action); };
    keys.bind = [](const std::string& action, const std::string& key) { bindKey(action, key); };
    keys.resetAll = [] {
        resetKeyBindings();
        resetPadBindings();
    };
    keys.padOf = [](const std::string& action) { return boundPadButton(action); };
    keys.stepPad = [](const std::string& action) { bindPadButton(action, nextPadButton(action)); };
    auto row = [&](const std::string& name, size_t i, size_t perColumn, float top, const std::string& caption,
                   std::function<void()> onPress) {
        const float x = i < perColumn ? -330.0f : 330.0f, y = top - 100.0f * float(i % perColumn);
        auto& text = label(p, "Caption" + name, kCentre, {x - 140, y}, {320, 86}, caption, theme::kBodyFont,
                           theme::kSoftText);
        text.align = TextLabel::Align::Right;
        return &button(p, name, kCentre, {x + 180, y}, {260, 86}, " ", std::move(onPress), theme::raised(theme::kBlue));
    };
    const auto& actions = keyActions();
    for (size_t i = 0; i < actions.size(); ++i) {
        auto* key = row("Rebind" + std::to_string(i), i, 4, 275, actions[i].caption, [&keys, i] { keys.Rebind(int(i)); });
        if (i == 0) key->object().add<FirstFocus>();
        keys.actions.push_back(actions[i].action);
        keys.keyTexts.push_back(key->object().child(0)->get<TextLabel>());
    }
    label(p, "PadHeading", kCentre, {0, -95}, {900, 50}, "GAMEPAD", theme::kCaptionFont, theme::kSoftText);
    const auto& pad = padActions();
    for (size_t i = 0; i < pad.size(); ++i) {
        auto* b = row("RebindPad" + std::to_string(i), i, 2, -170, pad[i].caption, [&keys, i] { keys.StepPad(int(i)); });
        keys.padActions.push_back(pad[i].action);
        keys.padTexts.push_back(b->object().child(0)->get<TextLabel>());
    }
    button(p, "ResetKeys", kCentre, {-200, -375}, {320, 96}, "Reset", [&keys] { keys.ResetKeys(); },
           theme::raised(theme::kRed));
    button(p, "CloseKeys", kCentre, {200, -375}, {320, 96}, "Done", [&menu] { menu.CloseKeys(); },
           theme::raised(theme::kGreen));
}

void buildSettings(SceneObject& canvas, MenuManager& menu) {
    auto& p = panel(canvas, "SettingPanel", false, theme::kWhite, "menu_bg");
    menu.SettingPanel = &p;
    label(p, "Heading", kTop, {0, -45}, {900, 110}, "Settings", 84, theme::kGold);  // clear of the cards at 21:9
    card(p, "ControlsCard", kCentre, {0, 130}, {1500, 340});
    label(p, "ControlsHeading", kCentre, {0, 260}, {900, 60}, "CONTROLS", theme::kCaptionFont, theme::kSoftText);
    const char* kinds[3] = {"Steering Wheel", "Buttons", "Tilt"};
    for (int t = 0; t < 3; ++t) {
        auto& b = button(p, "carsettingCntrols" + std::to_string(t), kCentre, {-460 + 460.0f * float(t), 150},
                         {400, 130}, "", [&menu, t] { menu.carsettingCntrols(t); }, theme::raised(theme::kBlue));
        auto& hl = image(b.object(), "buttonHighlighter" + std::to_string(t), kCentre, {0, 2}, {440, 164},
                         "menu_ring", theme::kGold);
        hl.object().setActive(false);
        auto& text = createObject("Text", &b.object());
        rect(text, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 5}, {0, 0});
        auto& tl = text.add<TextLabel>();
        tl.text = kinds[t];
        tl.fontSize = theme::kBodyFont;
        menu.buttonHighlighter.push_back(&hl.object());
    }
    // The steering sensitivity under the control types: its value, then its slider, then
    // whether the best run's ghost drives beside the car (clear of the banner's corner).
    auto& steering = createObject("SteeringSettings").add<SteeringSettings>();  // awake: it applies at once
    steering.sensitivityTxt = &label(p, "steerSensitivityCaption", kCentre, {-510, 15}, {420, 40}, "",
                                     theme::kBodyFont, theme::kSoftText);
    auto& sensitivity = createObject("steerSensitivity", &p);
    at(sensitivity, kCentre, {-30, 15}, {500, 30});
    auto& ghost = createObject("GhostSwitch", &p);
    auto& gs = ghost.add<GhostSwitch>();
    auto& gb = button(p, "OnClickGhost", kCentre, {480, 15}, {420, 80}, "GHOST CAR: ON", [&gs] { gs.OnClickGhost(); },
                      theme::raised(theme::kSlate));
    if (SceneObject* text = gb.object().findChild("Text")) gs.caption = text->get<TextLabel>();
    steering.sensitivity = &sensitivity.add<ScrollBar>();

    card(p, "SoundCard", kCentre, {-560, -255}, {340, 340});
    label(p, "SoundHeading", kCentre, {-560, -125}, {300, 60}, "SOUND", theme::kCaptionFont, theme::kSoftText);
    image(p, "SoundBack", kCentre, {-560, -207}, {96, 96}, "menu_disc", theme::kBlue);
    auto& sound = button(p, "OnClickSound", kCentre, {-557, -204}, {68, 68}, "", [&menu] { menu.OnClickSound(); },
                         theme::icon("sound"));
    menu.Soundbtn = sound.object().get<Image>();
    menu.SoundOnOff = {"sound", "soundoff"};
    // The two volumes under the switch: a caption, then a slider.
    auto& volumes = createObject("SoundVolumes");  // awake from the start: the volumes apply at once
    auto& sv = volumes.add<SoundVolumes>();
    auto slider = [&](const std::string& name, const char* caption, float y) {
        label(p, name + "Caption", kCentre, {-560, y + 30}, {280, 32}, caption, 24, theme::kSoftText);
        auto& bar = createObject(name, &p);
        at(bar, kCentre, {-560, y}, {270, 30});
        return &bar.add<ScrollBar>();
    };
    sv.effects = slider("effectsVolume", "EFFECTS", -318);
    sv.engine = slider("engineVolume", "ENGINE", -388);

    card(p, "ThemeCard", kCentre, {270, -255}, {1080, 340});  // inside a 4:3 screen
    label(p, "ThemeHeading", kCentre, {270, -125}, {900, 60}, "THEME", theme::kCaptionFont, theme::kSoftText);
    button(p, "ShowMenu", kTopLeft, {40, -40}, {230, 100}, "Back", [&menu] { menu.ShowMenu(); },
           theme::raised(theme::kSlate));
    button(p, "OnClickKeys", kTopLeft, {300, -40}, {230, 100}, "Keys", [&menu] { menu.OnClickKeys(); },
           theme::raised(theme::kSlate));
}

void buildLevelList(SceneObject& canvas, MenuManager& menu, LevelSelection& levels, StoreManager& store) {
    auto& p = panel(canvas, "LevelSelectionPanel", false, theme::kWhite, "menu_bg");
    menu.LevelSelectionPanel = &p;
    label(p, "Heading", kTop, {0, -40}, {900, 110}, "Choose a Level", 76, theme::kGold);
    store.TotalcashSelection = &cashPill(p, "TotalcashSelection", kTopRight, kCashPillAt);
    button(p, "onClickBack", kTopLeft, {40, -40}, {230, 100}, "Back", [&levels] { levels.onClickBack(); },
           theme::raised(theme::kSlate));

    // The card starts below the heading row and the cash pill (whose bottom is 226 units
    // under the top) at every screen shape.
    constexpr float kCardTop = 240, kCardBottom = 30, kListInset = 20;
    auto& back = createObject("ListCard", &p);
    rect(back, {0.015f, 0}, {0.985f, 1}, {0.5f, 0.5f}, {0, (kCardBottom - kCardTop) * 0.5f},
         {0, -(kCardTop + kCardBottom)});
    auto& bi = back.add<Image>();
    bi.picture = "menu_card";
    bi.colour = theme::kCard;

    auto& list = createObject("LevelList", &p);
    rect(list, {0.03f, 0}, {0.97f, 1}, {0.5f, 0.5f}, {0, (kCardBottom - kCardTop) * 0.5f},
         {0, -(kCardTop + kCardBottom + 2 * kListInset)});
    auto& view = list.add<ScrollView>();
    auto& content = createObject("Content", &list);
    // Ten columns across the list's width, each tile in the middle of its tenth: the 4:3
    // screen's list (about 1560 units) still leaves a gap between tiles, a wider one spreads.
    constexpr float kStep = 170, kTopEdge = 24, kTile = 140;
    rect(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kTopEdge * 2 + kStep * (kLevelButtons / 10)});
    view.content = &content;

    auto& marker = image(content, "NextGlow", kTopLeft, {0, 0}, {250, 250}, "menu_glow", theme::kGold);
    marker.object().setActive(false);

    levels.spriteUnlockedLevel = "level_next";
    auto& looks = content.add<LevelLooks>();
    looks.nextPicture = levels.spriteUnlockedLevel;
    looks.nextTextColour = theme::kInk;
    looks.marker = marker.object().get<UiRect>();
    for (int i = 0; i < kLevelButtons; ++i) {
        int row = i / 10, col = i % 10;
        std::string name = "levels";
        name += std::to_string(i);
        // Level 1 is open and labelled; the level list labels the others.
        const std::string caption = i == 0 ? std::string(1, '1') : std::string(1, ' ');
        const Vec2 column{(float(col) + 0.5f) / 10, 1};
        auto& b = button(content, name, column, {0, -kTopEdge - kStep * float(row) - kTile * 0.5f}, {kTile, kTile},
                         caption, nullptr, theme::icon("level_locked"));
        b.object().get<UiRect>()->pivot = {0.5f, 0.5f};
        b.object().child(0)->get<TextLabel>()->fontSize = theme::kBigValueFont;
        if (i > 0) b.object().child(0)->get<TextLabel>()->text.clear();
        b.interactable = i == 0;
        if (i == 0) b.object().get<Image>()->picture = "level_open";
        b.object().add<RotateSample>().setEnabled(false);
        // The level's best: its stars along the top, its time along the bottom.
        auto& best = createObject("Best", &b.object());
        fill(best);
        for (int n = 0; n < 3; ++n)
            image(best, "Star" + std::to_string(n), kTop, {float(n - 1) * 38, -6}, {36, 36}, "star_empty");
        label(best, "Time", kBottom, {0, 8}, {kTile - 4, 34}, "", 26, theme::kWhite);
        best.setActive(false);
        levels.bests.push_back(&best);
        levels.levels.push_back(&b.object());
        looks.levels.push_back(&b.object());
    }
}

void buildStore(SceneObject& canvas, MenuManager& menu, StoreManager& store) {
    auto& p = createObject("StorePanel", &canvas);
    fill(p);
    p.add<Panel>();
    p.setActive(false);
    menu.StorePanel = &p;

    store._NameText = &label(p, "_NameText", kTop, {0, -50}, {900, 110}, "", 80, theme::kWhite);
    auto& pricePill = image(p, "PricePill", kTop, {0, -170}, {300, 80}, "menu_button", theme::kPill);
    image(pricePill.object(), "Coin", kLeft, {12, 2}, {58, 58}, "coin");
    store._PriceText = &label(p, "_PriceText", kTop, {30, -170}, {240, 80}, "", theme::kValueFont, theme::kGold);
    auto& owned = label(p, "OwnedCaption", kTop, {250, -170}, {180, 80}, "Owned", theme::kBodyFont, theme::kGreenText);

    // The attribute card draws the bars; the names sit over it.
    store._Attributes = &image(p, "_Attributes", kLeft, {60, 20}, {400, 440}, "");
    const char* names[4] = {"Speed", "Acceleration", "Handling", "Braking"};
    for (int i = 0; i < 4; ++i)
        label(store._Attributes->object(), names[i], kCentre, {0, 163 - 101.2f * float(i)}, {360, 50}, names[i], 30,
              theme::kSoftText);
    registerStorePictures();

    store.LockImage = &image(p, "LockImage", kCentre, {0, 60}, {170, 170}, "lock");
    store.TotalCash = &cashPill(p, "TotalCash", kTopRight, kCashPillAt);

    store.BuyImage = "button_buy";
    store.NextImage = "button_next";
    store.btnBuy = &button(p, "Buy", kBottom, {0, 40}, {440, 140}, "", [&store] { store.Buy(); },
                           theme::icon(store.NextImage));
    auto& buyText = createObject("Text", &store.btnBuy->object());
    rect(buyText, {0, 0}, {1, 1}, {0.5f, 0.5f}, {40, 6}, {0, 0});
    auto& looks = p.add<StoreLooks>();
    looks.store = &store;
    looks.caption = &buyText.add<TextLabel>();
    looks.caption->fontSize = 54;
    looks.owned = &owned.object();

    auto& playBtn = button(p, "playbutn", kBottomRight, {-40, 40}, {320, 140}, "Play", [&store] { store.Buy(); },
                           theme::raised(theme::kGreen));
    store.playbutn = &playBtn.object();
    playBtn.object().add<FirstFocus>();
    button(p, "Next", kBottom, {330, 35}, {150, 150}, "", [&store] { store.Next(); }, theme::icon("right"));
    button(p, "Previous", kBottom, {-330, 35}, {150, 150}, "", [&store] { store.Previous(); }, theme::icon("left"));
    button(p, "BackToMenu", kTopLeft, {40, -40}, {230, 100}, "Back", [&store] { store.BackToMenu(); },
           theme::raised(theme::kSlate));
    button(p, "AddCashWatchVideo", kRight, {-40, 50}, {300, 110}, "Get Cash",
           [&store] { store.AddCashWatchVideo(); }, theme::raised(theme::kOrange));
    button(p, "showWatchToVideoAd", kRight, {-40, -80}, {300, 110}, "Watch Video",
           [&menu] { menu.showWatchToVideoAd(); }, theme::raised(theme::kOrange));

    auto& dialog = panel(p, "_DialoguePanel", false, {theme::kCard.r, theme::kCard.g, theme::kCard.b, 1}, "menu_card");
    auto& dr = *dialog.get<UiRect>();
    dr.anchorMin = dr.anchorMax = kCentre;
    dr.size = {760, 220};
    label(dialog, "Text", kCentre, {0, 0}, {720, 180}, "", 56, theme::kGold);
    store._DialoguePanel = &dialog;
}

// A dark veil over the screen with a card in the middle, or `y` above it.
SceneObject& dialogPanel(SceneObject& canvas, const std::string& name, Vec2 cardSize, float y = 0) {
    auto& p = panel(canvas, name, false, theme::kWhite, "menu_bg");
    card(p, "Card", kCentre, {0, y}, cardSize);
    return p;
}

void buildSmallPanels(SceneObject& canvas, MenuManager& menu) {
    // Raised from the middle: the exit ads put the medium rectangle in the bottom right,
    // which on a 4:3 or 16:10 screen would reach the answers.
    constexpr float kQuitY = 120;
    auto& quit = dialogPanel(canvas, "QuitPanel", {1000, 480}, kQuitY);
    menu.QuitPanel = &quit;
    label(quit, "Question", kCentre, {0, kQuitY + 90}, {900, 120}, "Do you want to quit?", 64);
    button(quit, "OnClickYES", kCentre, {-200, kQuitY - 110}, {320, 120}, "Yes", [&menu] { menu.OnClickYES(); },
           theme::raised(theme::kRed));
    button(quit, "OnClickNO", kCentre, {200, kQuitY - 110}, {320, 120}, "No", [&menu] {
        menu.OnClickNO();
        menu.HideExitAds();
    }, theme::raised(theme::kSlate)).object().add<FirstFocus>();  // the safe answer

    auto& loading = panel(canvas, "LoadingPanel", false, theme::kWhite, "menu_bg");
    menu.LoadingPanel = &loading;
    loadingContent(loading, float(MenuManager::kLoadDelaySeconds), true);  // a level is chosen: the ads are up

    auto& privacy = dialogPanel(canvas, "PrivecyPanel", {1400, 700});
    menu.PrivecyPanel = &privacy;
    label(privacy, "Heading", kCentre, {0, 250}, {1200, 110}, "Privacy Policy", theme::kTitleFont, theme::kGold);
    const std::string body =
        "Your progress, cash and settings are kept on this device only. The game shows "
        "advertisements from its ad partners and counts won and lost levels to improve the game.";
    label(privacy, "Body", kCentre, {0, -20}, {1240, 380}, wrapped(body, theme::kBodyFont, 1200), theme::kBodyFont);
    button(privacy, "cross", kCentre, {640, 290}, {110, 110}, "X", [&menu] { menu.cross(); },
           {.picture = "menu_disc", .tint = theme::kRed});
}

}  // namespace

void buildMenuScene() {
    const GameConfig& cfg = gameConfig();
    clearWorldLook();  // the driving scene's sky and fog stay behind

    // A copy of the ads manager: it removes itself when the boot scene's one is live.
    configureAds(createObject("AllAdsSettings").add<AllAdsSettings>(), cfg);

    // Two cameras, one of them seen at a time (the store panel switches them): the
    // store's, which a drag orbits round the car and which levels its view a second after
    // it first shows, and the main menu's slow orbit round the backdrop's car.
    auto& cam = createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& aim = createObject("StoreCameraTarget");
    aim.setPosition(kStoreAim);
    cam.setPosition(kStoreAim - quatFromEuler({kStorePitch, 0, 0}) * Vec3(0, 0, kStoreDistance));
    cam.setEulerAngles({kStorePitch + kStoreFirstTilt, 0, 0});
    auto& camera = cam.add<Camera>();
    camera.clear = Camera::Clear::Colour;
    camera.clearColour = {0.07f, 0.11f, 0.21f, 1};
    camera.cullingMask = ~(1u << kMenuBackdropLayer);
    auto& drag = cam.add<cameramovement>();
    drag.cam = &camera;
    drag.target = &aim;
    drag.distanceToTarget = kStoreDistance;
    cam.add<setcamerarot>().camXrot = kStorePitch;
    cam.setActive(false);

    int shown = Prefs::getInt("SelectedPlayer");
    if (shown < 0 || shown >= int(cfg.vehicles.size())) shown = 0;
    SceneObject& orbitFocus = buildMenuBackdrop(shown);
    auto& rig = createObject("MenuCamera");
    rig.setTag("MainCamera");
    rig.setEulerAngles({kMenuPitch, kMenuFirstHeading, 0});
    auto& view = rig.add<Camera>();
    view.clear = Camera::Clear::Sky;
    auto& orbit = rig.add<Rotation>();
    orbit.target = &orbitFocus;
    orbit.distance = kMenuDistance;

    auto& sun = createObject("Directional Light");
    sun.setEulerAngles({45, -30, 0});
    auto& light = sun.add<Light>();
    light.kind = Light::Kind::Directional;
    light.intensity = 1.1f;

    auto& menuObj = createObject("MenuManager");
    auto& menu = menuObj.add<MenuManager>();
    auto& levels = menuObj.add<LevelSelection>();
    auto& store = menuObj.add<StoreManager>();
    menu.MoreGamesURL = cfg.moreGamesUrl;
    menu.RateUsURL = cfg.rateUsUrl;

    auto& shareObj = createObject("ShareAppLink");
    auto& share = shareObj.add<ShareAppLink>();
    share.subject = cfg.shareSubject;
    share.body = cfg.shareBody;

    // The store's display; shown with the store and hidden with the other screens.
    auto& elements = createObject("StoreElements");
    menu.StoreElements = &elements;
    buildTurntable(elements, store, cfg);

    auto& canvas = createObject("Canvas");
    fill(canvas);
    buildMainPanel(canvas, menu, store, share);
    buildSettings(canvas, menu);
    // The chosen theme shows at once in the menu's backdrops.
    auto& backdrop = canvas.add<ThemeBackdrop>();
    backdrop.selector = &buildSelector(*menu.SettingPanel);
    buildKeyList(*menu.SettingPanel, menu);  // over the settings' own widgets
    backdrop.pictures = {"menu_bg", "menu_bg_park", "menu_bg_harbour", "menu_bg_snow", "menu_bg_night"};
    buildLevelList(canvas, menu, levels, store);
    buildStore(canvas, menu, store);
    menu.StorePanel->add<seletioncutscnee>().cams = {&cam, &rig};
    auto& seen = rig.add<DrawnWhileShown>();
    seen.camera = &view;
    seen.panel = menu.MenuPanel;
    buildSmallPanels(canvas, menu);
    // The back key's button: with no place on the canvas it is never drawn and never
    // under a finger, so only the key presses it.
    createObject("OnBackPressed", &canvas).add<Button>().addListener([&menu] { menu.OnBackPressed(); });
    for (SceneObject* o : canvas.children())
        if (auto* img = o->get<Image>(); img && img->picture == "menu_bg") backdrop.backdrops.push_back(img);
    // The main menu's veil over the world behind it takes the theme's colour too.
    auto& veil = canvas.add<ThemeBackdrop>();
    veil.selector = backdrop.selector;
    veil.pictures = {"menu_veil", "menu_veil_park", "menu_veil_harbour", "menu_veil_snow", "menu_veil_night"};
    veil.backdrops = {menu.MenuPanel->get<Image>()};
}

}  // namespace ts::content
