/*
 * Keeps the store screen in step with the preferences, which hold the cash, one lock key per
 * vehicle (1 is owned) and the chosen vehicle. Paging moves Index, then ShowStoreElement() swaps
 * the display and CheckBuyStatus() sets isBuy, which decides whether Buy() pays for the vehicle or
 * selects it and opens level selection. Purchases and rewards reread the stored cash before
 * changing it, and update() rereads it each frame so the labels follow payments made elsewhere.
 */
#include "frontend/StoreManager.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "frontend/MenuManager.h"
#include "frontend/SetActive.h"
#include "gameplay/PrefKeys.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

StoreManager* StoreManager::instance = nullptr;

namespace {
void setText(ts::TextLabel* l, const std::string& text) {
    if (l) l->text = text;
}

// Casting a NaN or out-of-range double to int32_t is undefined in C++, so those cases are settled
// before the cast.
int32_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}
}  // namespace

std::string StoreManager::lockKey(int i) { return prefkeys::playerLock(i); }

std::string StoreManager::cashText(float value) {
    char buf[64];
    // Printed as a float, 100000 would come out as 1e+05, so whole amounts go through an integer.
    // The 1e15 bound keeps that cast within long long; 12.5 takes the float path below.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15f) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

int32_t StoreManager::roundToInt(float value) { return saturate(std::nearbyint(double(value))); }

int32_t StoreManager::truncateToInt(float value) { return saturate(std::trunc(double(value))); }

void StoreManager::wake() { instance = this; }

void StoreManager::onDestroy() {
    // Another instance may have woken since and taken the pointer, and must keep it.
    if (instance == this) instance = nullptr;
}

void StoreManager::start() {
    _TotalCash = float(ts::Prefs::getInt(prefkeys::kTotalCash));
    setText(TotalCash, cashText(_TotalCash));
    shownCash_.reset();
    Index = 0;
    ShowStoreElement();
    CreatePlayerDefaults();
}

void StoreManager::CreatePlayerDefaults() {
    if (!ts::Prefs::hasKey(prefkeys::kTotalCash)) ts::Prefs::setInt(prefkeys::kTotalCash, kFirstCash);
    if (!ts::Prefs::hasKey(lockKey(0))) {
        // Vehicle 0's key doubles as the mark that the locks were set up, so they are written
        // together; a partial write could otherwise pass for a finished one.
        ts::Prefs::transaction([&] {
            for (int i = 1; i < int(StoreElements.size()); ++i) ts::Prefs::setInt(lockKey(i), 0);
            ts::Prefs::setInt(lockKey(0), 1);
        });
    }
    if (!ts::Prefs::hasKey(prefkeys::kSelectedPlayer)) ts::Prefs::setInt(prefkeys::kSelectedPlayer, 0);
}

void StoreManager::update() {
    // CheckBuyStatus() leaves the button picture and lock alone for vehicle 0 when its key is not
    // 1, so they are set here.
    if (Index == 0) {
        setButtonPicture(NextImage);
        setLockShown(false);
    }
    _TotalCash = float(ts::Prefs::getInt(prefkeys::kTotalCash));
    showCashLabels();
}

void StoreManager::showCashLabels() {
    // An empty shownCash_ forces a rewrite; code that sets only the TotalCash label resets it to
    // bring the other two along.
    if (shownCash_ && *shownCash_ == _TotalCash) return;
    shownCash_ = _TotalCash;
    std::string text = cashText(_TotalCash);
    setText(TotalCash, text);
    setText(TotalcashSelection, text);
    setText(totalcashMenu, text);
}

void StoreManager::setButtonPicture(const std::string& picture) {
    if (!btnBuy) return;
    if (auto* img = btnBuy->object().get<ts::Image>()) img->picture = picture;
}

void StoreManager::setLockShown(bool on) {
    if (LockImage) LockImage->object().setActive(on);
}

void StoreManager::Next() {
    if (StoreElements.empty()) return;
    OldIndex = Index;
    // Wraps at the end: with five vehicles, 4 goes to 0. OldIndex is saved first because it names
    // the model to hide.
    Index = Index >= int(StoreElements.size()) - 1 ? 0 : Index + 1;
    ShowStoreElement();
}

void StoreManager::Previous() {
    if (StoreElements.empty()) return;
    OldIndex = Index;
    Index = Index <= 0 ? int(StoreElements.size()) - 1 : Index - 1;
    ShowStoreElement();
}

void StoreManager::HideStoreElement() {
    if (OldIndex >= 0 && OldIndex < int(StoreElements.size())) setActive(StoreElements[size_t(OldIndex)]._Element, false);
    setText(_NameText, "");
    setText(_PriceText, "");
}

void StoreManager::ShowStoreElement() {
    // Hiding must come before showing: in a one-vehicle store OldIndex equals Index, and the
    // reverse order would leave the model hidden.
    HideStoreElement();
    if (Index < 0 || Index >= int(StoreElements.size())) return;
    auto& e = StoreElements[size_t(Index)];
    setText(_NameText, e._Name);
    setText(_PriceText, cashText(e._Price));
    if (_Attributes) _Attributes->picture = e.Props;
    setActive(e._Element, true);
    CheckBuyStatus();
}

void StoreManager::CheckBuyStatus() {
    if (ts::Prefs::getInt(lockKey(Index)) == 1) {
        setButtonPicture(NextImage);
        setActive(playbutn, true);
        setLockShown(false);
        isBuy = false;
    } else if (Index == 0) {
        // vehicle 0 always presents as owned
    } else {
        setActive(playbutn, false);
        setButtonPicture(BuyImage);
        setLockShown(true);
        isBuy = true;
    }
}

void StoreManager::Buy() {
    if (Index < 0 || Index >= int(StoreElements.size())) return;
    if (isBuy) {
        // A payment made elsewhere since the last frame must not be overwritten.
        _TotalCash = float(ts::Prefs::getInt(prefkeys::kTotalCash));
        float price = StoreElements[size_t(Index)]._Price;
        if (_TotalCash >= price) {
            _TotalCash -= price;
            setText(TotalCash, cashText(_TotalCash));
            shownCash_.reset();
            // Cash and vehicle land together or not at all.
            ts::Prefs::transaction([&] {
                ts::Prefs::setInt(prefkeys::kTotalCash, roundToInt(_TotalCash));
                ts::Prefs::setInt(lockKey(Index), 1);
            });
            // Same Index, now owned: this clears isBuy, so the next press selects the vehicle
            // instead of paying again.
            ShowStoreElement();
            showMessage("Purchased!");
        } else {
            ts::Log::info("Not Enough Coins!");
            showMessage("Not Enough Cash!");
        }
        return;
    }
    ts::Prefs::setInt(prefkeys::kSelectedPlayer, Index);
    if (auto* menu = MenuManager::instance) {
        setActive(menu->LevelSelectionPanel, true);
        setActive(menu->StorePanel, false);
    }
}

void StoreManager::BackToMenu() {
    if (auto* menu = sibling<MenuManager>()) menu->ShowMenu();
}

void StoreManager::showMessage(std::string text) {
    // An older message's timer would otherwise close the new one early: with messages at 0 s and 2
    // s, the second would vanish at 3 s instead of 5 s.
    stopAllRoutines();
    startRoutine(ShowDialogue(std::move(text)));
}

void StoreManager::AddCashWatchVideo() { showMessage("Watch to Get Cash"); }

void StoreManager::credit(float amount) {
    _TotalCash = float(ts::Prefs::getInt(prefkeys::kTotalCash));
    _TotalCash += amount;
    ts::Prefs::setInt(prefkeys::kTotalCash, truncateToInt(_TotalCash));
    setText(TotalCash, cashText(_TotalCash));
    shownCash_.reset();
}

void StoreManager::RewardForWatchVideo() { credit(200); }

void StoreManager::RewardForWatchVideo2() { credit(300); }

void StoreManager::DailyReward() {
    // The flag and the credit land together: a stop between them must not lose the cash.
    ts::Prefs::transaction([&] {
        ts::Prefs::setString(prefkeys::kDailyReward, "false");
        credit(200);
    });
}

// The text is taken by value so the coroutine owns it; a reference could outlive the caller's
// string.
ts::Routine StoreManager::ShowDialogue(std::string text) {
    setActive(_DialoguePanel, true);
    if (_DialoguePanel)
        if (auto* label = _DialoguePanel->getInChildren<ts::TextLabel>()) label->text = text;
    co_await ts::WaitSeconds{kMessageSeconds};
    setActive(_DialoguePanel, false);
}
