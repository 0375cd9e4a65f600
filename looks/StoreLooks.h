#pragma once
// The store's buy button: its caption follows its picture, "Buy" for a vehicle to buy
// and "Select" for one already owned; and an "Owned" caption beside the price of a
// vehicle the player has.
#include "platform/Component.h"
#include "platform/Widgets.h"

class StoreManager;

class StoreLooks : public ts::Component {
public:
    StoreManager* store = nullptr;
    ts::TextLabel* caption = nullptr;
    ts::SceneObject* owned = nullptr;  // shown while the vehicle on show is owned

    void update() override;
};
