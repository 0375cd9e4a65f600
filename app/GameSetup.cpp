/*
 * Builds one playable session and takes it apart again. The constructor locks the data folder,
 * opens the store inside a new runtime, adds the engine systems and registers the game's content.
 * The destructor undoes this in a fixed order, because the systems and the runtime refer to each
 * other. Scenes, pictures and operations are registered for the whole process, while the runtime
 * and systems belong to the session. The level number is shared as well, so it outlives a session.
 */
#include "app/GameSetup.h"

#include "app/RunKeeper.h"
#include "app/RunViewer.h"

#include <cstdlib>

#include "ads/AllAdsSettings.h"
#include "content/Scenes.h"
#include "content/pictures/Pictures.h"
#include "engine/core/LogCapture.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/FocusRing.h"
#include "engine/store/PreferenceStore.h"
#include "frontend/FrontendOperations.h"
#include "frontend/MenuManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameManagerGlobal.h"
#include "gameplay/GameplayOperations.h"
#include "gameplay/LevelSelection.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/Operations.h"
#include "props/PropsOperations.h"
#include "content/CourseBuilder.h"
#include "content/GameConfig.h"
#include "services/AdStandIns.h"
#include "tween/TweenSystem.h"

namespace ts::game {

// Some members stay null: physics and ads exist only when the setup asks for them.
struct Session::Systems {
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<services::AdStandIns> ads;
    std::unique_ptr<RunKeeper> runs;
    std::unique_ptr<RunViewer> viewer;
    std::unique_ptr<ui::FocusRing> focus;  // keys and pads through the interface
};

namespace {

// A comma goes in wherever the digits left are a multiple of three: 12500 has three left at its
// third digit and becomes 12,500. Meant for numbers without a sign, as a minus would be counted as
// a digit.
std::string withThousands(int n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// What the house ads advertise: the store's vehicles that cost something, and the levels.
std::vector<services::HouseAd> houseAds(const content::GameConfig& cfg) {
    const Color accents[] = {{0.95f, 0.35f, 0.25f, 1}, {0.25f, 0.6f, 0.95f, 1}, {0.3f, 0.8f, 0.45f, 1},
                             {0.95f, 0.7f, 0.2f, 1},   {0.7f, 0.45f, 0.95f, 1}};
    std::vector<services::HouseAd> ads;
    size_t k = 0;
    for (auto& v : cfg.vehicles) {
        if (v.price <= 0) continue;
        ads.push_back({"The " + v.name, "In the garage now for " + withThousands(v.price) + " cash", "ad_car",
                       accents[k++ % std::size(accents)]});
        // The size counts the level ads too. Four priced vehicles therefore give car, car, levels,
        // car, levels, car, levels.
        if (ads.size() % 2 == 0)
            ads.push_back({std::to_string(content::kLevelCount) + " tight spots", "Can you park in every one?",
                           "ad_flag", accents[k++ % std::size(accents)]});
    }
    return ads;
}

// The stand-ins serve the configured placements; the analytics file lives in the data folder.
std::unique_ptr<services::AdStandIns> wireAdStandIns(Runtime& rt, const Setup& setup) {
    using Kind = services::SecondaryAdNetworkStandIn::PlacementKind;
    const content::GameConfig& cfg = content::gameConfig();
    services::AdStandIns::Setup s;
    s.settings = setup.ads;
    s.placements = {{cfg.ads.VIDEO_PLACEMENT, Kind::Video}, {cfg.ads.REWARDED_VIDEO_PLACEMENT, Kind::Rewarded}};
    if (!setup.dataDir.empty()) s.analyticsFile = setup.dataDir / services::AnalyticsStandIn::kFileName;
    s.houseAds = houseAds(cfg);
    return std::make_unique<services::AdStandIns>(rt, std::move(s));
}
}  // namespace

Session::Session(const Setup& setup) {
    // Stays empty without a data folder, which keeps the store in memory.
    std::filesystem::path file;
    if (!setup.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(setup.dataDir, ec);
        // Taken before the log and the store are opened, so a second session on this folder throws
        // without touching either file.
        folderLock_ = std::make_unique<DataFolderLock>(setup.dataDir);
        file = setup.dataDir / "prefs.sqlite";
        // Development builds keep their log beside the saved state, for bug reports.
        if (setup.device.developmentBuild) {
            std::string why;
            logFile_ = LogCapture::openLogFile(setup.dataDir / "logs" / "tightspot.log", why);
            if (!logFile_) Log::warning("cannot write the log file in " + (setup.dataDir / "logs").string() + ": " + why);
        }
    }
    rt_ = std::make_unique<Runtime>(setup.device);
    rt_->setPrefs(std::make_unique<PreferenceStore>(file));
    systems_ = std::make_unique<Systems>();
    if (setup.physics) systems_->physics = PhysicsWorld::install(*rt_);
    TweenSystem::install(*rt_);
    systems_->runs = std::make_unique<RunKeeper>(*rt_, setup.dataDir);
    // The viewer works on the recorder, so the recorder is made first and, in the destructor,
    // ended last.
    systems_->viewer = std::make_unique<RunViewer>(*rt_, *systems_->runs);
    systems_->focus = std::make_unique<ui::FocusRing>();
    rt_->addSystem(systems_->focus.get());
    if (setup.adStandIns) systems_->ads = wireAdStandIns(*rt_, setup);
    content::registerScenes();
    content::registerPictures();
    addGameDumpSections();
    static bool registered = false;
    // A process may make several sessions, one after another; the operations are registered by the
    // first.
    if (!registered) {
        registered = true;
        registerGameplayOperations();
        registerFrontendOperations();
        registerPropsOperations();
    }
}

Session::~Session() {
    // The outside services go first: nothing more is reported while the game ends.
    systems_->ads.reset();
    systems_->viewer.reset();
    systems_->runs.reset();
    // Objects go next: their colliders leave the physics world before it ends.
    rt_.reset();
    // The members would by themselves end the other way round, systems before runtime. The
    // explicit resets keep physics and the focus ring alive until the runtime that uses them is
    // gone. The folder lock is released after this body, once the store is closed.
    systems_.reset();
    if (logFile_) LogCapture::closeLogFile();
}

RunKeeper& Session::runs() { return *systems_->runs; }

std::filesystem::path defaultDataDir() { return fileSystem().userDataFolder(); }

void setLevelNo(int level) { LevelSelection::Level_No = level; }
int levelNo() { return LevelSelection::Level_No; }

}  // namespace ts::game
