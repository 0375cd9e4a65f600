#pragma once
// The store's buy button: its caption follows its picture, "Buy" for a vehicle to buy
// and "Select" for one already owned.
#include "platform/Component.h"
#include "platform/Widgets.h"

class StoreManager;

class StoreLooks : public ts::Component {
public:
    StoreManager* store = nullptr;
    ts::TextLabel* caption = nullptr;

    void update() override;
};
