#pragma once
// The store's attribute cards: one picture per vehicle, its name carrying the four bars
// made from its measured driving (read back by content/pictures' parseAttributes).
#include <string>

#include "content/GameConfig.h"
#include "content/VehicleCards.h"
#include "platform/Pictures.h"

namespace ts::content {

inline std::string attributesPicture(const VehicleAttributes& a) {
    return "attributes:" + std::to_string(a.speed) + "," + std::to_string(a.acceleration) + "," +
           std::to_string(a.handling) + "," + std::to_string(a.braking);
}

// Asks for the store's attribute cards to be in the interface atlas, which the
// renderer builds when the window opens (after the first scene is built).
inline void registerStorePictures() {
    for (const auto& card : vehicleCards()) pictures::usePicture(attributesPicture(barsOf(card)));
}

}  // namespace ts::content
