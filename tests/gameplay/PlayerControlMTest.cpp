// The contact rules on a small fixture: a car, a few tagged obstacles and the
// controller's panels. Contacts are fed to the car's hooks as the physics would.
#include "GameFixture.h"
#include "gameplay/PlayerControlM.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Widgets.h"

using namespace ts;

namespace {

// Builds a small scene by hand and feeds contacts straight to the car's rules, so each test
// decides their exact order. setUp(L) must come first: the pointers are null until then, and it
// runs the frame in which the rules start. After that a test calls contactBegin, contactEnd,
// triggerEnter or triggerExit and checks what changes at once, such as the crash count, the freeze
// or a sound. Outcomes that come later are checked by running frames to just before and just after
// the delay.
struct ContactRules : GameFixture {
    SceneObject* car = nullptr;
    PlayerControlM* rules = nullptr;
    Rigidbody* body = nullptr;
    GameManager* gm = nullptr;
    SceneObject *wonPanel = nullptr, *lostPanel = nullptr, *coinsPopup = nullptr;
    SceneObject *controls = nullptr, *finishCam = nullptr, *carCam = nullptr, *mirrors = nullptr, *mirrorBg = nullptr,
                *completeCam = nullptr, *crashImg = nullptr;
    TextLabel* crashes = nullptr;
    AudioSource* coinSound = nullptr;
    AudioSource* glass = nullptr;
    // Kept here so that tests can compare pointers: a wall that was hit must draw this very
    // material, not an equal one.
    MaterialRef hitMat = std::make_shared<Material>();

    SceneObject& make(const std::string& name, bool active = true) {
        auto& o = createObject(name);
        o.setActive(active);
        return o;
    }

    // Builds the fixture and runs the first frame at level L.
    void setUp(int L) {
        // Set before the rules exist, because they take their crash allowance from the level
        // number when they start.
        LevelSelection::Level_No = L;
        createObject("AllAdsSettings").add<AllAdsSettings>();
        auto& ui = make("GameManager");
        gm = &ui.add<GameManager>();
        wonPanel = &make("levelCompletePanel", false);
        lostPanel = &make("levelFailedPanel", false);
        coinsPopup = &make("CoinsCash", false);
        gm->levelCompletePanel = wonPanel;
        gm->levelFailedPanel = lostPanel;
        gm->CoinsCash = coinsPopup;

        controls = &make("carcontrolbuttons");
        finishCam = &make("cameraFinishPoint", false);
        carCam = &make("cameracar");
        carCam->add<Camera>();
        mirrors = &make("mirrors");
        mirrorBg = &make("mirrorBg");
        // The mirror view is child 0 of mirrorBg. Tests check it apart from its parent, since it
        // is switched off itself and not just hidden with the parent.
        createObject("mirrorView", mirrorBg);
        completeCam = &make("lvlCompltCam");
        crashImg = &make("crashImgs0", false);
        crashes = &make("totalCrashes").add<TextLabel>();
        coinSound = &make("CoinsSound").add<AudioSource>();
        // Unlike CoinsSound, this source is not assigned to a field of the rules; they have to
        // find it in the scene.
        glass = &make("glassbreak").add<AudioSource>();

        car = &make("Car");
        car->setTag("Player");
        body = &car->add<Rigidbody>();
        // The body starts out movable, so a later kinematic() of true can only mean that the rules
        // froze the car.
        body->setKinematic(false);
        rules = &car->add<PlayerControlM>();
        rules->totalCrashes = crashes;
        rules->crashImgs = {crashImg};
        rules->carcontrolbuttons = controls;
        rules->cameraFinishPoint = finishCam;
        rules->cameracar = carCam;
        rules->mirrors = mirrors;
        rules->mirrorBg = mirrorBg;
        rules->lvlCompltCam = completeCam;
        rules->mat = hitMat;
        rules->CoinsSound = coinSound;
        // Runs once all the fields are assigned, since starting writes to them: the allowance
        // appears in the label during this frame.
        frames(1);
        // Throws away what setup logged, so the next take() holds only lines from the test's own
        // steps.
        LogCapture::take();
    }

    // Tagged "fail", so a contact counts as a crash. Without a material the renderer draws null,
    // which tests the case where there is nothing to replace.
    SceneObject& wall(const std::string& name, bool withMaterial = true) {
        auto& o = make(name);
        o.setTag("fail");
        // The object count grows with each new object, so walls made one after another get
        // different z positions and do not share a place.
        o.setPosition({30, 0, float(rt.objectCount())});
        auto& r = o.add<MeshRenderer>();
        if (withMaterial) r.setSharedMaterial(std::make_shared<Material>());
        return o;
    }
    SceneObject& pole(const std::string& name) {
        auto& o = make(name);
        o.setTag("pole");
        o.setPosition({-30, 0, float(rt.objectCount())});
        // A pole needs a collider, because hitting it switches that collider to a trigger; walls
        // have none here.
        o.add<BoxCollider>().setSize({0.3f, 2, 0.3f});
        return o;
    }
    SceneObject& tagged(const std::string& name, const std::string& tag) {
        auto& o = make(name);
        o.setTag(tag);
        o.setPosition({0, 0, 40.0f + float(rt.objectCount())});
        return o;
    }
    // The order of the children matters: Arrival must be child 1 and start inactive, as tests
    // check that reaching the end point switches child(1) on.
    SceneObject& endPoint() {
        auto& o = tagged("EndPoint", "EndPoint");
        createObject("Marker", &o);
        createObject("Arrival", &o).setActive(false);
        return o;
    }
};

}  // namespace

TEST(CrashAllowance, DependsOnTheLevel) {
    struct Case { int level, allowance; } cases[] = {{-3, 0}, {0, 0}, {1, 2}, {2, 2}, {3, 3}, {4, 2},
                                                     {5, 4}, {15, 4}, {16, 6}, {100, 6}};
    // The allowance does not simply grow with the level: level 3 gives 3 but level 4 gives 2
    // again. 15 and 16 lie on either side of the step from 4 to 6, and levels below 1 allow none.
    for (auto c : cases) EXPECT_EQ(PlayerControlM::crashAllowance(c.level), c.allowance) << c.level;
}

TEST_F(ContactRules, StartShowsTheAllowance) {
    setUp(3);
    EXPECT_EQ(rules->totalLevelCrashes, 3);
    EXPECT_EQ(crashes->text, "3");
}

TEST_F(ContactRules, LastAllowedCrashFreezesTheCarAndLosesTwoSecondsLater) {
    // Level 1 allows two crashes, so the first contact leaves one and the second uses up the last.
    setUp(1);
    auto& a = wall("WallA");
    rules->contactBegin(a);
    EXPECT_EQ(crashes->text, "1");
    EXPECT_TRUE(crashImg->activeSelf());
    EXPECT_EQ(glass->plays(), 1);
    EXPECT_EQ(a.get<MeshRenderer>()->drawn(), hitMat);
    EXPECT_FALSE(body->kinematic());
    // Ends the contact so that hitting the same wall again counts as a new crash.
    rules->contactEnd(a);
    rules->contactBegin(a);
    auto lines = LogCapture::take();
    EXPECT_EQ(crashes->text, "0");
    EXPECT_TRUE(body->kinematic());
    EXPECT_FALSE(completeCam->activeSelf());
    EXPECT_TRUE(logged(lines, "info", "hitting"));
    // One vibration for each of the two crashes.
    EXPECT_EQ(Device::vibrationCount(), 2);
    // 1.9 s and then 0.15 s fall on either side of the two-second delay, with a few frames to
    // spare so that rounding to whole frames cannot decide the result.
    run(1.9);
    EXPECT_FALSE(lostPanel->activeSelf());
    run(0.15);
    EXPECT_TRUE(lostPanel->activeSelf());
    EXPECT_FALSE(mirrorBg->child(0)->activeSelf());
    EXPECT_EQ(AllAdsSettings::analyticsEvents(), std::vector<std::string>{"lvlfail_0"});
}

TEST_F(ContactRules, TheLatchCountsOneContactOnce) {
    setUp(16);
    auto& a = wall("WallA");
    auto& b = wall("WallB");
    auto& p = pole("Pole");
    auto& zone = tagged("Zone", "gameover");
    // The letters name the hook to call: b begins a contact, e ends one, t enters a trigger and x
    // leaves one. left is the count expected after the step, starting from the 6 that level 16
    // allows.
    struct Step { char what; SceneObject* obj; int left; } steps[] = {
        {'b', &a, 5},  // scrape starts
        {'b', &b, 5},  // another wall while the latch is set
        {'b', &p, 5},  // a pole while the latch is set
        {'t', &zone, 5},  // a gameover zone while the latch is set
        {'e', &b, 5},  // leaving any wall clears it
        {'b', &a, 4},
        {'e', &a, 4},
        {'b', &p, 3},  // the pole lets the car in
        {'b', &a, 3},  // not counted while inside the pole
        {'x', &p, 3},  // leaves the pole: re-armed
        {'b', &b, 2},
    };
    // Walls and poles release the latch differently. Ending any wall contact clears it, even for a
    // wall that did not set it, while a pole has become a trigger by then and so reports leaving
    // through triggerExit.
    for (auto& s : steps) {
        switch (s.what) {
            case 'b': rules->contactBegin(*s.obj); break;
            case 'e': rules->contactEnd(*s.obj); break;
            case 't': rules->triggerEnter(*s.obj); break;
            case 'x': rules->triggerExit(*s.obj); break;
        }
        EXPECT_EQ(rules->totalLevelCrashes, s.left) << s.what << " " << s.obj->name();
    }
    EXPECT_FALSE(rules->outcomeDecided());
    // Longer than the one second a zone takes to lose, so a zone that was wrongly accepted during
    // the scrape would show its panel here.
    run(1.5);
    EXPECT_FALSE(lostPanel->activeSelf());
}

TEST_F(ContactRules, APoleTurnsIntoATriggerAndIsSolidAgainAfterwards) {
    setUp(5);
    auto& p = pole("Pole");
    auto* box = p.get<BoxCollider>();
    // The pole counts as a crash, from 4 to 3, and lets the car through so that it is not stuck
    // against it.
    rules->contactBegin(p);
    EXPECT_TRUE(logged(LogCapture::take(), "info", "intersecting"));
    EXPECT_TRUE(box->trigger());
    EXPECT_EQ(rules->totalLevelCrashes, 3);
    EXPECT_EQ(glass->plays(), 1);
    // Leaving must undo both changes: the pole is solid for the next hit, and the cleared flag
    // lets that hit count.
    rules->triggerExit(p);
    EXPECT_FALSE(box->trigger());
    EXPECT_FALSE(rules->isCollided);
}

TEST_F(ContactRules, GameoverZoneLosesOneSecondLaterWithoutFreezing) {
    setUp(5);
    rules->triggerEnter(tagged("Zone", "gameover"));
    // The count drops straight to 0 but the label is not rewritten, so the two differ after a
    // zone.
    EXPECT_EQ(rules->totalLevelCrashes, 0);
    EXPECT_EQ(crashes->text, "4");  // the label keeps its last value
    EXPECT_FALSE(body->kinematic());
    // The last crash switches this camera off when it freezes the car; a zone does neither.
    EXPECT_TRUE(completeCam->activeSelf());
    EXPECT_EQ(Device::vibrationCount(), 1);
    run(0.95);
    EXPECT_FALSE(lostPanel->activeSelf());
    run(0.1);
    EXPECT_TRUE(lostPanel->activeSelf());
}

TEST_F(ContactRules, CoinPaysAtOnceAndShowsThePopUpForTwoSeconds) {
    setUp(5);
    Prefs::setInt("TotalCash", 100);
    auto& coin = tagged("Coin", "coin");
    rules->triggerEnter(coin);
    // A coin pays 250, and the money is stored in the same call, before any frame runs.
    EXPECT_EQ(Prefs::getInt("TotalCash"), 350);
    EXPECT_FALSE(coin.activeSelf());
    EXPECT_EQ(coinSound->plays(), 1);
    EXPECT_TRUE(coinsPopup->activeSelf());
    run(1.95);
    EXPECT_TRUE(coinsPopup->activeSelf());
    run(0.1);
    EXPECT_FALSE(coinsPopup->activeSelf());

    // Only 10 below the largest 32-bit value, so adding 250 would overflow. The sum must stop at
    // the maximum and not wrap to a negative balance.
    Prefs::setInt("TotalCash", std::numeric_limits<int32_t>::max() - 10);
    rules->triggerEnter(tagged("Coin2", "coin"));
    EXPECT_EQ(Prefs::getInt("TotalCash"), std::numeric_limits<int32_t>::max());
}

TEST_F(ContactRules, EndPointFreezesAtOnceAndWinsThreeSecondsLater) {
    setUp(5);
    Prefs::setInt("TotalCash", 0);
    auto& end = endPoint();
    rules->contactBegin(wall("Wall"));  // latch set: the end point does not look at it
    // The wall contact above has not ended, so the latch is still set. A pole or a zone would be
    // ignored now, but the end point must still be accepted.
    rules->contactBegin(end);
    EXPECT_TRUE(logged(LogCapture::take(), "info", "reached at end"));
    EXPECT_TRUE(body->kinematic());
    EXPECT_TRUE(end.child(1)->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(finishCam->activeSelf());
    EXPECT_FALSE(mirrorBg->activeSelf());
    EXPECT_FALSE(mirrorBg->child(0)->activeSelf());
    // The camera component is what gets disabled here, while the mirrors are switched off as whole
    // objects.
    EXPECT_FALSE(carCam->get<Camera>()->enabled());
    EXPECT_FALSE(mirrors->activeSelf());
    EXPECT_FALSE(completeCam->activeSelf());
    EXPECT_EQ(rules->totalLevelCrashes, 3);  // only the wall counted
    run(2.9);
    EXPECT_FALSE(wonPanel->activeSelf());
    run(0.15);
    EXPECT_TRUE(wonPanel->activeSelf());
    EXPECT_EQ(Prefs::getInt("TotalCash"), 750);
}

TEST_F(ContactRules, TriggerTaggedEndPointDoesNothing) {
    setUp(5);
    auto& end = endPoint();
    // The end point answers to solid contacts only; entering and leaving it as a trigger must
    // neither freeze the car nor start the win.
    rules->triggerEnter(end);
    rules->triggerExit(end);
    EXPECT_FALSE(body->kinematic());
    EXPECT_FALSE(end.child(1)->activeSelf());
    // Outlasts the three-second delay of a win, so a win that was started by mistake would show.
    run(3.5);
    EXPECT_FALSE(wonPanel->activeSelf());
}

// Once won or lost, later contacts cannot decide the level again.
TEST_F(ContactRules, TheOutcomeIsDecidedOnce) {
    struct Case {
        std::string name;
        std::vector<std::string> contacts;  // "end", "zone", "crash" (a fresh wall each time)
        bool won, lost;
    } cases[] = {
        {"zone then end point", {"zone", "end"}, false, true},
        {"end point twice", {"end", "end"}, true, false},
        {"end point then zone", {"end", "zone"}, true, false},
        {"crashes past the allowance", {"crash", "crash", "crash"}, false, true},
        {"allowance used up then end point", {"crash", "crash", "end"}, false, true},
        {"end point then crashes", {"end", "crash", "crash"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one runtime, so the old scene is cleared and a frame passes before setUp
        // builds objects with the same names. The recorded events and the cash are reset too,
        // because the checks below expect totals for one case.
        for (SceneObject* o : rt.objects()) destroy(*o);
        frames(1);
        AllAdsSettings::clearRecords();
        rt.setPrefs(std::make_unique<PreferenceStore>());
        Prefs::setInt("TotalCash", 0);
        // With two crashes allowed, "crash", "crash" already loses, and whatever follows comes
        // after the decision.
        setUp(1);
        int n = 0;
        for (auto& what : c.contacts) {
            ++n;
            if (what == "end") rules->contactBegin(endPoint());
            else if (what == "zone") rules->triggerEnter(tagged("Zone" + std::to_string(n), "gameover"));
            else {
                auto& w = wall("Wall" + std::to_string(n));
                rules->contactBegin(w);
                // Frees the latch, so the next wall in the list is judged by the outcome rule and
                // not skipped as part of the same scrape.
                rules->contactEnd(w);
            }
            // One frame between contacts is far shorter than any delay, so later contacts arrive
            // while the first outcome is still waiting for its panel. That is when a second
            // outcome could slip in.
            frames(1);
        }
        // Outlasts the longest delay, the three seconds of a win, even when it was started by the
        // last contact.
        run(4);
        EXPECT_EQ(countOf(AllAdsSettings::analyticsEvents(), "lvlwin_0"), c.won ? 1 : 0);
        EXPECT_EQ(countOf(AllAdsSettings::analyticsEvents(), "lvlfail_0"), c.lost ? 1 : 0);
        // A win paid twice would give 1500, so this also catches a repeated payment.
        EXPECT_EQ(Prefs::getInt("TotalCash"), c.won ? 750 : 0);
    }
}

TEST_F(ContactRules, MissingGlassbreakOrMaterialStillCountsTheCrash) {
    setUp(5);
    // An inactive source counts as missing: the rules log a warning and go on, and the crash is
    // still taken off the allowance.
    glass->object().setActive(false);
    auto& bare = wall("Bare", false);
    rules->contactBegin(bare);
    auto lines = LogCapture::take();
    EXPECT_EQ(rules->totalLevelCrashes, 3);
    EXPECT_EQ(glass->plays(), 0);
    EXPECT_EQ(bare.get<MeshRenderer>()->drawn(), nullptr);
    EXPECT_TRUE(loggedContaining(lines, "warning", "glassbreak"));
}

TEST_F(ContactRules, ChangeMatFlashesForHalfASecondAndStopCancelsPendingCalls) {
    setUp(5);
    auto& target = make("Flash");
    auto& renderer = target.add<MeshRenderer>();
    rules->changeMatM = &target;
    // Two separate materials, so the pointer checks can tell the flash from the return to the old
    // one.
    rules->NewMaterial = std::make_shared<Material>();
    rules->oldMaterial = std::make_shared<Material>();
    rules->ChangeMat();
    EXPECT_EQ(renderer.drawn(), rules->NewMaterial);
    run(0.45);
    EXPECT_EQ(renderer.drawn(), rules->NewMaterial);
    run(0.1);
    EXPECT_EQ(renderer.drawn(), rules->oldMaterial);

    rules->triggerEnter(tagged("Zone", "gameover"));
    // The zone has already started its one-second wait for the lost panel. Stop must cancel that
    // wait, and 1.5 s is long enough to show the panel if it did not.
    rules->Stop();
    run(1.5);
    EXPECT_FALSE(lostPanel->activeSelf());
}
