// The main menu scene: the menu's panels, the level list, the vehicle store with its
// turntable, the settings, the quit dialog, the privacy panel and the share button.
#include <string>

#include "ads/AllAdsSettings.h"
#include "content/GameConfig.h"
#include "content/MenuSceneUi.h"
#include "content/Scenes.h"
#include "engine/render/Meshes.h"
#include "frontend/MenuManager.h"
#include "frontend/RotateSample.h"
#include "frontend/ShareAppLink.h"
#include "frontend/StoreManager.h"
#include "frontend/swipe.h"
#include "gameplay/LevelSelection.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Tween.h"
#include "platform/Vehicle.h"
#include "vehicle/VehicleFactory.h"

namespace ts::content {

namespace {

using namespace ui;

constexpr int kLevelButtons = 100;
constexpr Color kPanelTint{0.08f, 0.1f, 0.16f, 0.96f};
constexpr Color kHighlight{1.0f, 0.78f, 0.15f, 1};

MaterialRef material(std::string name, Color c) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->colour = c;
    return m;
}

// The store shows the car only: no body, colliders or controller in the menu.
void displayOnly(SceneObject& o) {
    for (auto& c : o.components())
        if (dynamic_cast<Rigidbody*>(c.get()) || dynamic_cast<Collider*>(c.get()) ||
            dynamic_cast<VehicleController*>(c.get()))
            c->setEnabled(false);
    for (auto* ch : o.children()) displayOnly(*ch);
}

// A round platform that keeps turning, with the store's vehicles on it.
SceneObject& buildTurntable(SceneObject& root, StoreManager& store, const GameConfig& cfg) {
    auto& table = createObject("Turntable", &root);
    auto& disc = createObject("Disc", &table);
    disc.setLocalPosition({0, -0.05f, 0});
    auto& r = disc.add<MeshRenderer>();
    r.mesh = std::make_shared<const Mesh>(meshes::cylinder(3.2f, 0.1f, 48));
    r.setSharedMaterial(material("turntable", {0.35f, 0.36f, 0.4f, 1}));
    Tween::rotateBy(table, {.y = 1.0f, .speed = 30, .loop = Loop::Restart});

    for (int i = 0; i < int(cfg.vehicles.size()); ++i) {
        SceneObject& car = vehicle::buildVehicle(table, i);
        car.setTag("Untagged");
        displayOnly(car);
        car.setActive(false);
        _StoreElementProperties e;
        e._Name = cfg.vehicles[size_t(i)].name;
        e._Price = float(cfg.vehicles[size_t(i)].price);
        const auto& a = cfg.vehicles[size_t(i)].attributes;
        // The card picture carries its four values: speed, acceleration, handling, braking.
        e.Props = "attributes:" + std::to_string(a.speed) + "," + std::to_string(a.acceleration) + "," +
                  std::to_string(a.handling) + "," + std::to_string(a.braking);
        e._Element = &car;
        store.StoreElements.push_back(e);
    }
    return table;
}

void buildMainPanel(SceneObject& canvas, MenuManager& menu, StoreManager& store, ShareAppLink& share) {
    auto& p = panel(&canvas, "MenuPanel", true, {0.1f, 0.13f, 0.22f, 1}, "rounded");
    menu.MenuPanel = &p;
    label(p, "Title", kTop, {0, -110}, {1200, 150}, "TIGHT SPOT", 110);

    auto& play = button(p, "OnclickPlay", kCentre, {0, 60}, {420, 140}, "Play", [&menu] {
        menu.OnclickPlay();
        menu.showSplashAd();
    });
    (void)play;
    button(p, "OnclickStore", kCentre, {0, -110}, {420, 120}, "Garage", [&menu] {
        menu.OnclickStore();
        menu.showMenuads();
    });
    button(p, "OnClickSetting", kBottomLeft, {90, 80}, {120, 120}, "", [&menu] { menu.OnClickSetting(); }, "gear");
    button(p, "OnClickPrivecyB", kBottomLeft, {240, 80}, {220, 100}, "Privacy", [&menu] { menu.OnClickPrivecyB(); });
    button(p, "OnClickMoreGames", kBottomRight, {-560, 80}, {260, 100}, "More Games",
           [&menu] { menu.OnClickMoreGames(); });
    button(p, "OnClickRateUs", kBottomRight, {-290, 80}, {240, 100}, "Rate Us", [&menu] { menu.OnClickRateUs(); });
    button(p, "shareText", kBottomRight, {-90, 80}, {140, 100}, "Share", [&share, &menu] {
        menu.OnClickShare();
        share.shareText();
    });
    button(p, "ShowQuit", kTopLeft, {90, -80}, {140, 100}, "Quit", [&menu] {
        menu.ShowQuit();
        menu.showExitads();
    });
    button(p, "showWatchToVideoAd", kTopRight, {-260, -80}, {320, 100}, "Free Cash",
           [&menu] { menu.showWatchToVideoAd(); });
    store.totalcashMenu = &label(p, "totalcashMenu", kTopRight, {-600, -80}, {300, 100}, "0", 48);

    // Two modes; each button's first child is its highlight.
    const char* modes[2] = {"Parking", "Challenge"};
    for (int m = 1; m <= 2; ++m) {
        auto& b = button(p, "modeselectFunt" + std::to_string(m), kCentre, {-650, 160 - 150.0f * float(m)},
                         {320, 110}, "", [&menu, m] { menu.modeselectFunt(m); });
        auto& hl = image(b.object(), "Highlight", kCentre, {0, 0}, {340, 130}, "rounded", kHighlight);
        hl.object().setActive(m == 1);
        auto& text = createObject("Text", &b.object());
        fill(text);
        text.add<TextLabel>().text = modes[m - 1];
        menu.modebtns.push_back(&b.object());
    }
}

// A carousel of the course themes in the settings, snapping to the nearest one.
void buildSelector(SceneObject& panel) {
    const char* themes[5] = {"City", "Park", "Harbour", "Snow", "Night"};
    auto& row = createObject("ThemeRow", &panel);
    at(row, kCentre, {300, -250}, {1040, 300});
    auto& view = row.add<ScrollView>();
    view.horizontal = true;
    view.vertical = false;

    auto& items = createObject("swipe", &row);
    fill(items);
    auto& sel = items.add<swipe>();
    sel.colors = {{0.7f, 0.7f, 0.75f, 1}, kHighlight};
    view.content = &items;

    auto& images = createObject("imageContent", &row);
    fill(images);
    sel.imageContent = &images;

    for (int i = 0; i < 5; ++i) {
        auto& frame = button(items, "WhichBtnClicked" + std::to_string(i), kLeft, {60 + 200.0f * float(i), 0},
                             {180, 220}, themes[i], nullptr, "rounded");
        frame.addListener([&sel, &frame] { sel.WhichBtnClicked(&frame); });
        frame.object().setLocalScale({0.8f, 0.8f, 0});
        auto& img = image(images, "Image" + std::to_string(i), kLeft, {60 + 200.0f * float(i), 20}, {120, 120},
                          "circle", sel.colors[0]);
        img.object().setLocalScale({0.8f, 0.8f, 0});
    }

    auto& barObj = createObject("scrollbar", &row);
    at(barObj, kBottom, {0, -30}, {500, 24});
    auto& bar = barObj.add<ScrollBar>();
    bar.onValueChanged.push_back([&view](float v) { view.normalizedPosition.x = v; });
    sel.scrollbar = &barObj;
}

void buildSettings(SceneObject& canvas, MenuManager& menu) {
    auto& p = panel(&canvas, "SettingPanel", false, kPanelTint, "rounded");
    menu.SettingPanel = &p;
    label(p, "Heading", kTop, {0, -120}, {900, 120}, "Settings", 80);
    const char* kinds[3] = {"Steering Wheel", "Buttons", "Tilt"};
    for (int t = 0; t < 3; ++t) {
        auto& b = button(p, "carsettingCntrols" + std::to_string(t), kCentre, {-450 + 450.0f * float(t), 120},
                         {380, 140}, "", [&menu, t] { menu.carsettingCntrols(t); });
        auto& hl = image(b.object(), "buttonHighlighter" + std::to_string(t), kCentre, {0, 0}, {400, 160}, "rounded",
                         kHighlight);
        hl.object().setActive(false);
        auto& text = createObject("Text", &b.object());
        fill(text);
        text.add<TextLabel>().text = kinds[t];
        menu.buttonHighlighter.push_back(&hl.object());
    }
    auto& sound = button(p, "OnClickSound", kCentre, {-500, -250}, {150, 150}, "", [&menu] { menu.OnClickSound(); },
                         "sound");
    menu.Soundbtn = sound.object().get<Image>();
    menu.SoundOnOff = {"sound", "soundoff"};
    button(p, "ShowMenu", kBottomLeft, {140, 90}, {220, 100}, "Back", [&menu] { menu.ShowMenu(); });
}

void buildLevelList(SceneObject& canvas, MenuManager& menu, LevelSelection& levels, StoreManager& store) {
    auto& p = panel(&canvas, "LevelSelectionPanel", false, kPanelTint, "rounded");
    menu.LevelSelectionPanel = &p;
    label(p, "Heading", kTop, {0, -90}, {900, 110}, "Choose a Level", 72);
    store.TotalcashSelection = &label(p, "TotalcashSelection", kTopRight, {-200, -90}, {300, 100}, "0", 48);
    button(p, "onClickBack", kTopLeft, {140, -90}, {220, 100}, "Back", [&levels] { levels.onClickBack(); });

    auto& list = createObject("LevelList", &p);
    rect(list, {0.05f, 0.05f}, {0.95f, 0.82f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& view = list.add<ScrollView>();
    auto& content = createObject("Content", &list);
    rect(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 190.0f * (kLevelButtons / 10)});
    view.content = &content;

    levels.spriteUnlockedLevel = "level_next";
    for (int i = 0; i < kLevelButtons; ++i) {
        int row = i / 10, col = i % 10;
        std::string name = "levels";
        name += std::to_string(i);
        // Level 1 is open and labelled; the level list labels the others.
        const std::string caption = i == 0 ? std::string(1, '1') : std::string(1, ' ');
        auto& b = button(content, name, kTopLeft, {95 + 170.0f * float(col), -95 - 190.0f * float(row)}, {150, 150},
                         caption, nullptr, "level_locked");
        if (i > 0) b.object().child(0)->get<TextLabel>()->text.clear();
        b.interactable = i == 0;
        if (i == 0) b.object().get<Image>()->picture = "level_open";
        b.object().add<RotateSample>().setEnabled(false);
        levels.levels.push_back(&b.object());
    }
}

void buildStore(SceneObject& canvas, MenuManager& menu, StoreManager& store) {
    auto& p = createObject("StorePanel", &canvas);
    fill(p);
    p.add<Panel>();
    p.setActive(false);
    menu.StorePanel = &p;

    store._NameText = &label(p, "_NameText", kTop, {0, -90}, {800, 110}, "", 72);
    store._PriceText = &label(p, "_PriceText", kTop, {0, -190}, {500, 80}, "", 52);
    store._Attributes = &image(p, "_Attributes", kLeft, {250, 0}, {380, 420}, "");
    store.LockImage = &image(p, "LockImage", kCentre, {0, 60}, {160, 160}, "lock");
    store.TotalCash = &label(p, "TotalCash", kTopRight, {-200, -90}, {300, 100}, "0", 48);

    store.BuyImage = "button_buy";
    store.NextImage = "button_next";
    store.btnBuy = &button(p, "Buy", kBottom, {0, 110}, {360, 130}, "", [&store] { store.Buy(); }, store.NextImage);
    auto& playBtn = button(p, "playbutn", kBottomRight, {-200, 110}, {300, 130}, "Play", [&store] { store.Buy(); });
    store.playbutn = &playBtn.object();
    button(p, "Next", kRight, {-110, 0}, {140, 140}, ">", [&store] { store.Next(); }, "arrow");
    button(p, "Previous", kLeft, {630, 0}, {140, 140}, "<", [&store] { store.Previous(); }, "arrow");
    button(p, "BackToMenu", kTopLeft, {140, -90}, {220, 100}, "Back", [&store] { store.BackToMenu(); });
    button(p, "AddCashWatchVideo", kBottomLeft, {200, 110}, {320, 110}, "Get Cash",
           [&store] { store.AddCashWatchVideo(); });
    button(p, "showWatchToVideoAd", kBottomLeft, {540, 110}, {320, 110}, "Watch Video",
           [&menu] { menu.showWatchToVideoAd(); });

    auto& dialog = panel(&p, "_DialoguePanel", false, {0, 0, 0, 0.75f}, "rounded");
    auto& dr = *dialog.get<UiRect>();
    dr.anchorMin = dr.anchorMax = kCentre;
    dr.size = {760, 220};
    label(dialog, "Text", kCentre, {0, 0}, {720, 180}, "", 56);
    store._DialoguePanel = &dialog;
}

void buildSmallPanels(SceneObject& canvas, MenuManager& menu) {
    auto& quit = panel(&canvas, "QuitPanel", false, kPanelTint, "rounded");
    menu.QuitPanel = &quit;
    label(quit, "Question", kCentre, {0, 120}, {1000, 120}, "Do you want to quit?", 64);
    button(quit, "OnClickYES", kCentre, {-200, -80}, {300, 120}, "Yes", [&menu] { menu.OnClickYES(); });
    button(quit, "OnClickNO", kCentre, {200, -80}, {300, 120}, "No", [&menu] {
        menu.OnClickNO();
        menu.HideExitAds();
    });

    auto& loading = panel(&canvas, "LoadingPanel", false, {0.02f, 0.02f, 0.04f, 1}, "white");
    menu.LoadingPanel = &loading;
    label(loading, "Text", kCentre, {0, 0}, {800, 120}, "Loading...", 64);

    auto& privacy = panel(&canvas, "PrivecyPanel", false, kPanelTint, "rounded");
    menu.PrivecyPanel = &privacy;
    label(privacy, "Heading", kTop, {0, -140}, {1400, 120}, "Privacy Policy", 72);
    label(privacy, "Body", kCentre, {0, 40}, {1500, 500},
          "Your progress, cash and settings are kept on this device only. The game shows "
          "advertisements from its ad partners and counts won and lost levels to improve the game.",
          40);
    button(privacy, "cross", kTopRight, {-90, -90}, {110, 110}, "X", [&menu] { menu.cross(); }, "circle");
}

}  // namespace

void buildMenuScene() {
    const GameConfig& cfg = gameConfig();

    // A copy of the ads manager: it removes itself when the boot scene's one is live.
    configureAds(createObject("AllAdsSettings").add<AllAdsSettings>(), cfg);

    auto& cam = createObject("Main Camera");
    cam.setPosition({0, 2.4f, -7.5f});
    cam.setEulerAngles({12, 0, 0});
    auto& camera = cam.add<Camera>();
    camera.clear = Camera::Clear::Colour;
    camera.clearColour = {0.12f, 0.14f, 0.2f, 1};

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
    buildSelector(*menu.SettingPanel);
    buildLevelList(canvas, menu, levels, store);
    buildStore(canvas, menu, store);
    buildSmallPanels(canvas, menu);
}

}  // namespace ts::content
