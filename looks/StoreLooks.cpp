#include "looks/StoreLooks.h"

#include "frontend/StoreManager.h"

void StoreLooks::update() {
    if (!store || !caption || !store->btnBuy) return;
    auto* img = store->btnBuy->object().get<ts::Image>();
    caption->text = img && img->picture == store->BuyImage ? "Buy" : "Select";
}
