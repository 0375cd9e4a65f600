/*
 * Reads the measured figures of the vehicles from JSON, refuses a text that is out of step with
 * the vehicle profiles, and turns figures into bar lengths. vehicleCards loads the shipped file
 * through parseVehicleCards and keeps the result; barsOf works on one card at a time, and
 * vehicleCardsText goes the other way, from cards to text. Faults found in a text end in a
 * std::runtime_error naming the file and the place.
 */
#include "content/VehicleCards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "content/DataJson.h"
#include "platform/FileSystem.h"
#include "vehicle/VehicleFactory.h"

namespace ts::content {

namespace {

// In steps of 5: figures a hair apart (two cars made to the same top speed) show alike.
int bar(float value, float zeroAt, float fullAt) {
    // The scale may run downwards: with zeroAt 5 and fullAt 1.5, a value of 3.25 gives -1.75 /
    // -3.5 = 0.5, so fewer seconds make a longer bar. zeroAt and fullAt must differ.
    float k = (value - zeroAt) / (fullAt - zeroAt);
    // Clamping comes before the rounding to twentieths, so the result stays in 0..100: 0.6 gives
    // 12 steps, which is 60.
    return int(std::lround(std::clamp(k, 0.0f, 1.0f) * 20)) * 5;
}

}  // namespace

VehicleAttributes barsOf(const VehicleCard& c) {
    VehicleAttributes a;
    a.speed = bar(c.topSpeed, 30, 70);
    a.acceleration = bar(c.zeroTo30, 5, 1.5f);
    a.handling = bar(c.turningCircle, 11, 6);
    a.braking = bar(c.stopFrom30, 5.5f, 3);
    return a;
}

std::vector<VehicleCard> parseVehicleCards(std::string_view text, const std::string& file) {
    nlohmann::json root;
    JsonFault fault;
    if (!parseDataJson(text, root, fault))
        throw std::runtime_error(file + ": line " + std::to_string(lineOf(text, fault.byte)) + ": " + fault.reason);
    auto fail = [&](const std::string& place, const std::string& why) -> void {
        throw std::runtime_error(file + ": " + place + ": " + why);
    };
    if (!root.is_object() || !root.contains("vehicles") || !root["vehicles"].is_array())
        fail("/", "a cards file holds {\"vehicles\": [...]}");
    const auto& list = root["vehicles"];
    // Checked before the loop, which uses each card's index to look up its vehicle profile.
    if (int(list.size()) != vehicle::kVehicleCount)
        fail("/vehicles", "one card per vehicle: " + std::to_string(vehicle::kVehicleCount) + " (found " +
                              std::to_string(list.size()) + ")");
    std::vector<VehicleCard> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "/vehicles/" + std::to_string(i);
        const auto& v = list[i];
        if (!v.is_object()) fail(at, "must be an object");
        for (auto it = v.begin(); it != v.end(); ++it) {
            static const char* known[] = {"name", "topSpeed", "zeroTo30", "turningCircle", "stopFrom30", "length"};
            if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }))
                fail(at + "/" + it.key(), "unknown entry");
        }
        VehicleCard c;
        if (!v.contains("name") || !v["name"].is_string()) fail(at + "/name", "must be a text");
        c.name = v["name"].get<std::string>();
        // Position decides which vehicle a card belongs to and the name confirms it, so swapped
        // cards are refused instead of shown on the wrong vehicle.
        if (c.name != vehicle::vehicleProfile(int(i)).name)
            fail(at + "/name", "card " + std::to_string(i) + " is for \"" + vehicle::vehicleProfile(int(i)).name +
                                   "\", not \"" + c.name + "\"");
        auto number = [&](const char* key, float lo, float hi) {
            std::string place = at + "/" + key;
            // v is const, and operator[] on a const json must not be given a missing key, so
            // contains comes first.
            if (!v.contains(key) || !v[key].is_number()) fail(place, "must be a number");
            double d = v[key].get<double>();
            if (!(d >= lo && d <= hi))
                fail(place, "must be from " + std::to_string(int(lo)) + " to " + std::to_string(int(hi)));
            return float(d);
        };
        c.topSpeed = number("topSpeed", 1, 400);
        c.zeroTo30 = number("zeroTo30", 0, 60);
        c.turningCircle = number("turningCircle", 1, 100);
        c.stopFrom30 = number("stopFrom30", 0, 100);
        c.length = number("length", 1, 30);
        out.push_back(std::move(c));
    }
    return out;
}

const std::vector<VehicleCard>& vehicleCards() {
    // Set only after a successful parse: when reading or parsing throws, it stays empty and the
    // next call tries again.
    static std::unique_ptr<std::vector<VehicleCard>> cards;
    if (!cards) {
        std::filesystem::path file = contentFolder() / "config" / "cards.json";
        std::string text, why;
        if (!fileSystem().readFile(file, text, why)) throw std::runtime_error(file.string() + ": cannot be read (" + why + ")");
        cards = std::make_unique<std::vector<VehicleCard>>(parseVehicleCards(text, file.string()));
    }
    return *cards;
}

std::string vehicleCardsText(const std::vector<VehicleCard>& cards) {
    std::string out = "{\"vehicles\": [\n";
    for (size_t i = 0; i < cards.size(); ++i) {
        const VehicleCard& c = cards[i];
        char line[256];
        // Figures are rounded here, top speed to one decimal and the others to two, so reading the
        // text back gives the rounded values.
        std::snprintf(line, sizeof line,
                      "  {\"name\": \"%s\", \"topSpeed\": %.1f, \"zeroTo30\": %.2f, \"turningCircle\": %.2f, "
                      "\"stopFrom30\": %.2f, \"length\": %.2f}%s\n",
                      c.name.c_str(), double(c.topSpeed), double(c.zeroTo30), double(c.turningCircle),
                      double(c.stopFrom30), double(c.length), i + 1 < cards.size() ? "," : "");
        out += line;
    }
    return out + "]}\n";
}

}  // namespace ts::content
