// The vehicle store: first start, paging, buying, choosing, messages and cash labels.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "content/GameConfig.h"
#include "frontend/StoreManager.h"
#include "platform/Pointer.h"
#include "platform/Rendering.h"
#include "platform/Widgets.h"
#include "tests/support/FailingSaves.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the vehicle store inside the menu scene. What a player has lives in the preferences:
// TotalCash, one PlayerLock number per vehicle, with 1 for owned, and SelectedPlayer. Tests seed
// those, open the store, page and press, then compare preferences with labels, pictures and
// models. The same Buy button buys a locked vehicle and chooses an owned one, so several tests
// check which of the two happened. StoreOnFile below repeats the paying operations on a file with
// refused saves.
struct Store : FrontendFixture {
    void open() {
        rt.loadSceneNow(ts::content::kMenuScene);
        frames(1);
        // The frame before this lets the menu start; the one after lets the opened store bring its
        // labels up to date.
        MenuManager::instance->OnclickStore();
        frames(1);
    }
    StoreManager& store() { return *StoreManager::instance; }
    // Taken from the configuration, so the tests hold when a price is changed there.
    int price(int i) { return ts::content::gameConfig().vehicles[size_t(i)].price; }
    bool modelShown(int i) { return store().StoreElements[size_t(i)]._Element->activeInHierarchy(); }
    // The owned look: choose picture, play button, no lock.
    bool ownedLook() {
        return picture("StorePanel/Buy") == store().NextImage && active("playbutn") && !active("LockImage");
    }
    // Not simply the opposite of ownedLook: a mix of picture, play button and lock satisfies
    // neither, so a half-updated page fails both.
    bool lockedLook() {
        return picture("StorePanel/Buy") == store().BuyImage && !active("playbutn") && active("LockImage");
    }
    // A hidden panel reads as empty whatever text it still holds, so "" means that no message is
    // showing.
    std::string message() { return active("_DialoguePanel") ? text("_DialoguePanel/Text") : ""; }
};

TEST_F(Store, FirstStartOwnsVehicleZeroWithAHundredCash) {
    EXPECT_EQ(ts::Prefs::getInt("TotalCash"), 0);
    open();
    EXPECT_EQ(ts::Prefs::getInt("TotalCash"), 100);
    EXPECT_EQ(ts::Prefs::getInt("PlayerLock0"), 1);
    EXPECT_EQ(ts::Prefs::getInt("SelectedPlayer"), 0);
    // Checks that the key exists because a missing one would read as 0 too.
    EXPECT_TRUE(ts::Prefs::hasKey("PlayerLock7"));
    EXPECT_EQ(ts::Prefs::getInt("PlayerLock7"), 0);
    EXPECT_EQ(store().Index, 0);
    EXPECT_FALSE(store().isBuy);
    EXPECT_FALSE(active("LockImage"));
    EXPECT_EQ(picture("StorePanel/Buy"), store().NextImage);
    EXPECT_TRUE(modelShown(0));
    EXPECT_EQ(text("_NameText"), ts::content::gameConfig().vehicles[0].name);
    EXPECT_EQ(text("_PriceText"), "0");
    EXPECT_EQ(text("StorePanel/TotalCash"), "100");
    EXPECT_EQ(text("TotalcashSelection"), "100");
    EXPECT_EQ(text("totalcashMenu"), "100");
    // Vehicle 0 is chosen, not bought.
    ASSERT_TRUE(press("StorePanel/Buy"));
    EXPECT_EQ(ts::Prefs::getInt("TotalCash"), 100);
    EXPECT_TRUE(active("LevelSelectionPanel"));
    EXPECT_FALSE(active("StorePanel"));
}

TEST_F(Store, LaterStartShowsVehicleZeroOwnedWithItsPlayButton) {
    ts::Prefs::setInt("TotalCash", 40);
    ts::Prefs::setInt("PlayerLock0", 1);
    ts::Prefs::setInt("SelectedPlayer", 5);
    open();
    EXPECT_TRUE(ownedLook());
    EXPECT_EQ(ts::Prefs::getInt("TotalCash"), 40);
    // The store opens on vehicle 0 whatever was chosen earlier, and opening it must not overwrite
    // that choice.
    EXPECT_EQ(ts::Prefs::getInt("SelectedPlayer"), 5);
}

TEST_F(Store, PagingWrapsAroundAndHidesThePreviousModel) {
    open();
    int last = int(store().StoreElements.size()) - 1;
    // Going back from 0 must land on the last vehicle, and the Next after it must return to 0.
    ASSERT_TRUE(press("Previous"));
    EXPECT_EQ(store().Index, last);
    EXPECT_TRUE(modelShown(last));
    EXPECT_FALSE(modelShown(0));
    EXPECT_TRUE(lockedLook());
    EXPECT_TRUE(store().isBuy);
    EXPECT_EQ(text("_PriceText"), std::to_string(price(last)));
    ASSERT_TRUE(press("Next"));
    EXPECT_EQ(store().Index, 0);
    EXPECT_TRUE(modelShown(0));
    EXPECT_FALSE(modelShown(last));
    ASSERT_TRUE(press("Next"));
    EXPECT_EQ(store().Index, 1);
    EXPECT_FALSE(modelShown(0));
    EXPECT_TRUE(modelShown(1));
    // Counts over all vehicles, which also catches a model left showing that the pairwise checks
    // above did not look at.
    int shown = 0;
    for (auto& e : store().StoreElements) shown += e._Element->activeInHierarchy() ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

TEST_F(Store, BuyingWithExactlyThePriceLeavesZeroAndOwnsTheVehicle) {
    ts::Prefs::setInt("TotalCash", price(1));
    open();
    EXPECT_TRUE(active("OwnedCaption"));  // vehicle 0
    store().Next();
    frames(1);
    ASSERT_TRUE(lockedLook());
    EXPECT_FALSE(active("OwnedCaption"));
    ASSERT_TRUE(press("StorePanel/Buy"));
    EXPECT_EQ(ts::Prefs::getInt("TotalCash"), 0);
    EXPECT_EQ(ts::Prefs::getInt("PlayerLock1"), 1);
    // Buying does not choose: the selection stays at vehicle 0 until the second press at the end.
    EXPECT_EQ(ts::Prefs::getInt("SelectedPlayer"), 0);
    EXPECT_EQ(message(), "Purchased!");
    EXPECT_TRUE(ownedLook());
    EXPECT_FALSE(store().isBuy);
    EXPECT_EQ(text("StorePanel/TotalCash"), "0");
    frames(1);
    EXPECT_EQ(text("totalcashMenu"), "0");
    // Owned now: the caption says so beside the price, which stays the price.
    EXPECT_TRUE(active("OwnedCaption"));
    EXPECT_EQ(text("_PriceText"), std::to_string(price(1)));
    // Just past the three seconds a message stays up.
    run(3.05);
    EXPECT_EQ(message(), "");
    // A second press chooses it.
    ASSERT_TRUE(press("StorePanel/Buy"));
    EXPECT_EQ(ts::Prefs::getInt("SelectedPlayer"), 1);
}

// Each car stands on the turntable's axis with its wheels on the disc, over a contact
// shadow the size of its footprint.
TEST_F(Store, CarsSitCentredOnTheTurntableOverTheirShadow) {
    open();
    const ts::SceneObject& table = obj("Turntable");
    for (size_t i = 0; i < store().StoreElements.size(); ++i) {
        SCOPED_TRACE(i);
        ts::SceneObject& car = *store().StoreElements[i]._Element;
        // Measures in the turntable's own space, so its current angle does not affect the result.
        const ts::Mat4 toTable = glm::inverse(table.localToWorld());
        // Starts inside out, so the first corner sets both ends. With no mesh found, lo stays
        // above hi and the ASSERT_LT below fails instead of passing on empty bounds.
        ts::Vec3 lo(1e9f), hi(-1e9f);
        std::function<void(const ts::SceneObject&)> measure = [&](const ts::SceneObject& o) {
            // The shadow is larger than the car and would widen the box it is compared with.
            if (o.name() == "ContactShadow") return;
            if (auto* r = o.get<ts::MeshRenderer>(); r && r->mesh)
                for (int k = 0; k < 8; ++k) {
                    ts::Vec3 a = r->mesh->boundsMin, b = r->mesh->boundsMax;
                    // The three bits of k choose min or max per axis: k = 5 takes the max of x and
                    // z and the min of y. All eight corners are needed, since a rotated part can
                    // have its extreme at any of them.
                    ts::Vec3 p(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z);
                    ts::Vec3 q(toTable * o.localToWorld() * ts::Vec4(p, 1));
                    lo = glm::min(lo, q);
                    hi = glm::max(hi, q);
                }
            for (auto* ch : o.children()) measure(*ch);
        };
        measure(car);
        ASSERT_LT(lo.x, hi.x);
        EXPECT_NEAR((lo.x + hi.x) * 0.5f, 0.0f, 0.01f);
        EXPECT_NEAR((lo.z + hi.z) * 0.5f, 0.0f, 0.01f);
        EXPECT_NEAR(lo.y, 0.0f, 0.01f);  // the disc's top
        ts::SceneObject* shadow = car.findChild("ContactShadow");
        ASSERT_NE(shadow, nullptr);
        EXPECT_GT(shadow->localScale().x, hi.x - lo.x);
        EXPECT_GT(shadow->localScale().z, hi.z - lo.z);
        // Slightly above the disc's top at 0, so the shadow is not level with the surface it lies
        // on.
        EXPECT_NEAR((toTable * ts::Vec4(shadow->position(), 1)).y, 0.01f, 0.005f);
    }
}

TEST_F(Store, TooLittleCashChargesNothing) {
    // One short of the price, the closest amount that must be refused.
    ts::Prefs::setInt("TotalCash", price(1) - 1);
    open();
    store().Next();
    ASSERT_TRUE(press("StorePanel/Buy"));
    EXPECT_EQ(ts::Prefs::getInt("TotalCash"), price(1) - 1);
    EXPECT_EQ(ts::Prefs::getInt("PlayerLock1"), 0);
    EXPECT_EQ(message(), "Not Enough Cash!");
    EXPECT_TRUE(logged("info", "Not Enough Coins!"));
    EXPECT_TRUE(lockedLook());
}

TEST_F(Store, BuyCountsAPaymentMadeEarlierInTheSameFrame) {
    ts::Prefs::setInt("TotalCash", 0);
    open();
    store().Next();
    ts::Prefs::setInt("TotalCash", price(1) + 250);  // paid elsewhere since the store last read it
    // No frame runs between the payment and this call, so Buy has to read the stored cash again.
    // Working from the amount read earlier would refuse the purchase or lose the extra 250.
    store().Buy();
    EXPECT_EQ(ts::Prefs::getInt("TotalCash"), 250);
    EXPECT_EQ(ts::Prefs::getInt("PlayerLock1"), 1);
}

TEST_F(Store, ChoosingAnOwnedVehicleOpensTheLevelList) {
    ts::Prefs::setInt("PlayerLock0", 1);
    ts::Prefs::setInt("PlayerLock3", 1);
    open();
    for (int i = 0; i < 3; ++i) store().Next();
    EXPECT_TRUE(ownedLook());
    ASSERT_TRUE(press("playbutn"));
    EXPECT_EQ(ts::Prefs::getInt("SelectedPlayer"), 3);
    EXPECT_TRUE(active("LevelSelectionPanel"));
    EXPECT_FALSE(active("StorePanel"));
}

TEST_F(Store, ALaterMessageReplacesTheFirstAndGetsItsOwnThreeSeconds) {
    open();
    store().Next();
    store().Buy();  // not enough cash
    ASSERT_EQ(message(), "Not Enough Cash!");
    run(1);
    ASSERT_TRUE(press("AddCashWatchVideo"));
    EXPECT_EQ(message(), "Watch to Get Cash");
    // The first message began at 0 and would end at 3 seconds; the second began at 1 and ends at
    // 4. This stops at 3.5, and the next step reaches 4.1.
    run(2.5);  // past the first message's end
    EXPECT_EQ(message(), "Watch to Get Cash");
    run(0.6);
    EXPECT_EQ(message(), "");
}

TEST_F(Store, OpeningTheStoreHidesAMessageStillShowing) {
    open();
    store().AddCashWatchVideo();
    // Leaves and reopens without letting time pass, so the message cannot have run out by itself.
    MenuManager::instance->ShowMenu();
    MenuManager::instance->OnclickStore();
    EXPECT_EQ(message(), "");
}

TEST_F(Store, CashPaidWhileTheStoreIsOpenShowsOnTheNextFrame) {
    open();
    ts::Prefs::setInt("TotalCash", ts::Prefs::getInt("TotalCash") + 250);  // a rewarded video
    frames(1);
    // 100 from the first start plus 250; all three labels must follow, though none of the store's
    // own methods made the payment.
    EXPECT_EQ(text("StorePanel/TotalCash"), "350");
    EXPECT_EQ(text("TotalcashSelection"), "350");
    EXPECT_EQ(text("totalcashMenu"), "350");
}

TEST_F(Store, CreditsPayEveryCall) {
    open();
    store().DailyReward();
    store().DailyReward();
    // 100 to begin with plus 200 for each call: the stored "false" does not make the second call
    // refuse. The two video rewards then add 500 together.
    EXPECT_EQ(ts::Prefs::getInt("TotalCash"), 500);
    EXPECT_EQ(ts::Prefs::getString("DailyReward"), "false");
    store().RewardForWatchVideo();
    store().RewardForWatchVideo2();
    EXPECT_EQ(ts::Prefs::getInt("TotalCash"), 1000);
    EXPECT_EQ(text("StorePanel/TotalCash"), "1000");
}

TEST_F(Store, CreditsSaturateAtTheTopOfTheRange) {
    ts::Prefs::setInt("TotalCash", std::numeric_limits<int32_t>::max() - 100);
    open();
    // The reward is worth more than the 100 left below the limit, so a plain integer addition
    // would overflow.
    store().RewardForWatchVideo2();
    EXPECT_EQ(ts::Prefs::getInt("TotalCash"), std::numeric_limits<int32_t>::max());
}

TEST(StoreConversions, CashTextAndIntegerConversions) {
    EXPECT_EQ(StoreManager::cashText(100), "100");
    EXPECT_EQ(StoreManager::cashText(0), "0");
    EXPECT_EQ(StoreManager::cashText(-250), "-250");
    EXPECT_EQ(StoreManager::cashText(12.5f), "12.5");
    struct Case {
        float value;
        int32_t rounded, truncated;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while truncation drops the
    // fraction towards zero. Values out of range stop at the nearest limit and NaN gives 0; a bare
    // cast of these would be undefined. 2147483648 is the first float past the top, as the maximum
    // itself has no exact float.
    const Case cases[] = {{2.5f, 2, 2},      {3.5f, 4, 3},     {-2.5f, -2, -2},    {7.9f, 8, 7},
                          {3e9f, kMax, kMax}, {-3e9f, kMin, kMin}, {2147483648.0f, kMax, kMax},
                          {std::numeric_limits<float>::infinity(), kMax, kMax}, {std::nanf(""), 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(StoreManager::roundToInt(c.value), c.rounded);
        EXPECT_EQ(StoreManager::truncateToInt(c.value), c.truncated);
    }
}

// On a store file: the writes of a group land in the file together or not at all.
struct StoreOnFile : Store {
    ts::test::TempDir dir;
    using Values = std::map<std::string, ts::PrefValue, std::less<>>;

    // Runs `act` after `prepare` on a fresh store file, first with every save landing,
    // then once with each key of `group` refused. The store saves a group's keys in name
    // order, so refusing a later key fails the group after the earlier ones were written.
    // The file holds all of the group or none of it; memory holds all of it either way.
    void expectAllOrNothing(const std::function<void()>& prepare, const std::function<void()>& act,
                            const std::vector<std::string>& group) {
        Values landed;
        // Round 0 refuses nothing and sets the standard; round i refuses group[i - 1]. Two keys
        // therefore take three rounds, each on its own file.
        for (size_t i = 0; i <= group.size(); ++i) {
            const std::string refused = i == 0 ? "" : group[i - 1];
            SCOPED_TRACE("refused: " + refused);
            const auto file = dir / ("prefs" + std::to_string(i) + ".sqlite");
            rt.setPrefs(std::make_unique<ts::PreferenceStore>(file));
            prepare();
            // Taken after prepare, so it is the state the file must still hold when the group
            // fails.
            const Values before = rt.prefs().values();
            // Set up after prepare, whose own saves have to land.
            ts::test::FailingSaves saves(file);
            if (!refused.empty()) saves.refuse(refused);
            // Throws away lines logged so far, so the count below covers act alone. A failed group
            // must report one error naming the file, not one per key.
            ts::LogCapture::take();
            act();
            auto lines = ts::LogCapture::take();
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](auto& l) {
                                        return l.level == "error" && l.text.find(file.string()) != std::string::npos;
                                    }),
                      refused.empty() ? 0 : 1);
            const Values after = rt.prefs().values();
            if (refused.empty()) {
                landed = after;
                // Guards against an act that changes nothing, which would make the other
                // comparisons pass without meaning.
                EXPECT_NE(after, before);
            } else {
                EXPECT_EQ(after, landed);
            }
            rt.setPrefs(std::make_unique<ts::PreferenceStore>());  // closes the file
            // Opens the file anew, so this reads what was saved and not what memory still holds.
            EXPECT_EQ(ts::PreferenceStore(file).values(), refused.empty() ? after : before);
        }
    }
};

// PlayerLock1 is written before TotalCash, so refusing TotalCash is the telling round: a lock left
// in the file would mean a vehicle owned without payment.
TEST_F(StoreOnFile, PurchaseLandsWholeOrNotAtAll) {
    expectAllOrNothing(
        [&] {
            ts::Prefs::setInt("TotalCash", price(1));
            open();
            store().Next();
        },
        [&] {
            // These checks run in the refused rounds too: within the session the purchase counts
            // even when its save fails.
            store().Buy();
            EXPECT_EQ(message(), "Purchased!");
            EXPECT_EQ(ts::Prefs::getInt("TotalCash"), 0);
            EXPECT_EQ(ts::Prefs::getInt("PlayerLock1"), 1);
        },
        {"PlayerLock1", "TotalCash"});
}

TEST_F(StoreOnFile, DailyRewardLandsWholeOrNotAtAll) {
    expectAllOrNothing([&] { open(); },
                       [&] {
                           store().DailyReward();
                           EXPECT_EQ(ts::Prefs::getString("DailyReward"), "false");
                           // The 100 of the first start plus one reward of 200.
                           EXPECT_EQ(ts::Prefs::getInt("TotalCash"), 300);
                       },
                       {"DailyReward", "TotalCash"});
}

}  // namespace

// Holding the car on the turntable stops the turn; letting go turns it on from there.
TEST_F(Store, TurntablePausesWhileThePlayerHoldsTheCar) {
    open();
    ts::SceneObject& table = obj("Turntable");
    const ts::Camera& cam = *obj("Main Camera").get<ts::Camera>();
    // Finds where a point 0.8 above the turntable's centre appears on the canvas, so the press
    // lands on the car wherever the camera stands.
    const ts::Vec4 clip = cam.projectionMatrix(ts::kCanvasWidth / ts::kCanvasHeight) * cam.worldToCameraMatrix() *
                          ts::Vec4(table.position() + ts::Vec3(0, 0.8f, 0), 1);
    // Dividing by w gives -1 to 1 across the view; adding 1 and halving maps that to the canvas,
    // so 0 becomes the middle.
    const ts::Vec2 onCar{(clip.x / clip.w + 1) * 0.5f * ts::kCanvasWidth, (clip.y / clip.w + 1) * 0.5f * ts::kCanvasHeight};
    auto yaw = [&] { return table.eulerAngles().y; };
    const float before = yaw();
    frames(10);
    // Shows first that the table turns by itself; without this the standstill below would prove
    // nothing.
    EXPECT_NE(yaw(), before);
    ts::Pointer::press(onCar);
    frames(1);
    // Read one frame after the press, once the hold has taken effect. From here the angle must not
    // change at all, hence the exact comparison.
    const float held = yaw();
    frames(30);
    EXPECT_EQ(yaw(), held);
    ts::Pointer::release();
    frames(10);
    EXPECT_NE(yaw(), held);
}
