/*
 * Polls the buy button's picture and derives both captions from it.
 */
#include "looks/StoreLooks.h"

#include "frontend/StoreManager.h"

void StoreLooks::update() {
    if (!store || !store->btnBuy) return;
    auto* img = store->btnBuy->object().get<ts::Image>();
    // A button without an image counts as owned.
    const bool buying = img && img->picture == store->BuyImage;
    if (caption) caption->text = buying ? "Buy" : "Select";
    if (owned && owned->activeSelf() == buying) owned->setActive(!buying);
}
