#pragma once
// The vehicle store: pages through the vehicles, buys locked ones with cash, chooses
// an owned one to drive, and shows the cash balance.
#include <optional>
#include <string>
#include <vector>

#include "frontend/_StoreElementProperties.h"
#include "platform/Component.h"
#include "platform/Widgets.h"

class StoreManager : public ts::Component {
public:
    static StoreManager* instance;

    std::vector<_StoreElementProperties> StoreElements;
    int Index = 0;
    int OldIndex = 0;
    bool isBuy = false;
    float _TotalCash = 0;
    ts::TextLabel* TotalCash = nullptr;
    ts::TextLabel* TotalcashSelection = nullptr;
    ts::TextLabel* totalcashMenu = nullptr;
    ts::TextLabel* _NameText = nullptr;
    ts::TextLabel* _PriceText = nullptr;
    ts::Image* _Attributes = nullptr;
    ts::Button* btnBuy = nullptr;
    std::string BuyImage, NextImage;
    ts::Image* LockImage = nullptr;
    ts::SceneObject* playbutn = nullptr;
    ts::SceneObject* _DialoguePanel = nullptr;

    static constexpr double kMessageSeconds = 3;
    static constexpr int kFirstCash = 100;

    void wake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void Next();
    void Previous();
    void Buy();
    void BackToMenu();
    void AddCashWatchVideo();
    void RewardForWatchVideo();
    void RewardForWatchVideo2();
    void DailyReward();
    ts::Routine ShowDialogue(std::string text);

    // The lock key of vehicle i: "PlayerLock" followed by i.
    static std::string lockKey(int i);
    // The label text of a cash amount or price: whole numbers without decimals.
    static std::string cashText(float value);
    // Float balance to the stored integer, saturating at the 32-bit range.
    static int32_t roundToInt(float value);     // nearest, halves to even
    static int32_t truncateToInt(float value);  // fraction dropped

private:
    void ShowStoreElement();
    void HideStoreElement();
    void CheckBuyStatus();
    void CreatePlayerDefaults();
    void credit(float amount);
    void showMessage(std::string text);
    void showCashLabels();
    void setButtonPicture(const std::string& picture);
    void setLockShown(bool on);
    std::optional<float> shownCash_;  // the balance the three labels show
};
