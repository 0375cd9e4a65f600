/*
 * Turns the configuration text into a GameConfig, or throws at the first entry that breaks a rule,
 * naming file and line. The text is read twice: parseDataJson builds the json tree, then LineIndex
 * walks the same characters to note where each value begins, since the checks on the tree report
 * by path. parseGameConfig takes the sections in order and asks Checker for each entry by parent
 * value, parent path and key. That path, a JSON pointer with "" for the root, yields both the line
 * and the readable name in a message. Values reach the result only after their checks, and worldAt
 * relies on the range order enforced here.
 */
#include "content/GameConfig.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "content/DataJson.h"
#include "vehicle/VehicleProfile.h"

namespace ts::content {

namespace {

using nlohmann::json;

// Bounds both ends of a range, and is the level the last range must reach.
constexpr int kLevels = 100;

// Line of every value in a valid JSON text, by JSON pointer ("/vehicles/3/price").
class LineIndex {
public:
    // The whole walk happens here. Later lookups read only lines_, never the text.
    explicit LineIndex(std::string_view text) : t_(text) { value(""); }

    int lineOf(std::string path) const {
        while (true) {
            if (auto it = lines_.find(path); it != lines_.end()) return it->second;
            auto slash = path.rfind('/');
            if (slash == std::string::npos || path.empty()) return 1;
            path.resize(slash);
        }
    }

private:
    void ws() {
        // strchr also finds the terminator of its list, so without the last test a NUL character
        // would pass as white space.
        while (i_ < t_.size() && std::strchr(" \t\r\n", t_[i_]) && t_[i_] != '\0') {
            if (t_[i_] == '\n') ++line_;
            ++i_;
        }
    }
    // Starts on the opening quote and ends just past the closing one. An escape loses its
    // backslash and keeps the next character, so \" does not end the string. Lines are not counted
    // here because valid JSON has no raw line break inside a string.
    std::string str() {
        std::string out;
        ++i_;
        while (i_ < t_.size() && t_[i_] != '"') {
            if (t_[i_] == '\\') ++i_;
            if (i_ < t_.size()) out += t_[i_++];
        }
        ++i_;
        return out;
    }
    bool next(char close) {  // after an entry: true when another follows
        ws();
        if (i_ < t_.size() && t_[i_] == ',') {
            ++i_;
            return true;
        }
        if (i_ < t_.size() && t_[i_] == close) ++i_;
        return false;
    }
    // Notes the line before descending, so an object or list is placed at its opening bracket.
    // Each nesting level of the text is one level of recursion, with the key or index appended to
    // the path.
    void value(const std::string& path) {
        ws();
        if (i_ >= t_.size()) return;
        lines_[path] = line_;
        char c = t_[i_];
        if (c == '{') {
            ++i_;
            ws();
            // An empty object has to leave here: the loop below reads a key before it looks for
            // the closing brace.
            if (i_ < t_.size() && t_[i_] == '}') {
                ++i_;
                return;
            }
            do {
                ws();
                std::string key = str();
                ws();
                ++i_;  // ':'
                value(path + "/" + key);
            } while (next('}'));
        } else if (c == '[') {
            ++i_;
            ws();
            // Likewise for an empty list, which would otherwise record an element 0 that does not
            // exist.
            if (i_ < t_.size() && t_[i_] == ']') {
                ++i_;
                return;
            }
            int n = 0;
            do value(path + "/" + std::to_string(n++));
            while (next(']'));
        } else if (c == '"') {
            // Only the move past the closing quote matters; the text itself is dropped.
            str();
        } else {
            while (i_ < t_.size() && !std::strchr(",]} \t\r\n", t_[i_])) ++i_;
        }
    }

    std::string_view t_;
    size_t i_ = 0;
    // The line t_[i_] is on, counted from 1 and advanced only by ws().
    int line_ = 1;
    std::map<std::string, int> lines_;
};

// Checked access to the parsed tree. Each accessor either returns a value that passed its checks
// or throws through fail(), so callers need no error paths. References it returns point into the
// tree and last only as long as that does.
class Checker {
public:
    Checker(std::string_view text, std::string file) : lines_(text), file_(std::move(file)) {}

    // Callers count on this not returning: member() dereferences its iterator straight after the
    // failing branch.
    [[noreturn]] void fail(const std::string& path, const std::string& reason) const {
        throw std::runtime_error(file_ + ":" + std::to_string(lines_.lineOf(path)) + ": " + reason);
    }

    static std::string display(const std::string& path) {
        // "/vehicles/3/price" -> "vehicles[3].price"
        std::string out;
        std::stringstream in(path);
        std::string part;
        // Drops the empty piece before the leading slash. For the root path there is nothing to
        // read, so the result stays empty and becomes "the file".
        std::getline(in, part, '/');
        while (std::getline(in, part, '/')) {
            bool index = !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (index) out += "[" + part + "]";
            else out += (out.empty() ? "" : ".") + part;
        }
        return out.empty() ? "the file" : out;
    }

    const json& object(const json& parent, const std::string& path, const std::string& key,
                       std::initializer_list<const char*> allowed) const {
        const json& v = member(parent, path, key);
        checkObject(v, path + "/" + key, allowed);
        return v;
    }

    // Refusing unknown keys means a misspelt optional entry is reported instead of silently
    // leaving its default in force. Whether a required key is present is left to member().
    void checkObject(const json& v, const std::string& path, std::initializer_list<const char*> allowed) const {
        if (!v.is_object()) fail(path, display(path) + " must be an object");
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
            if (!known) fail(path + "/" + it.key(), "unknown entry \"" + it.key() + "\" in " + display(path));
        }
    }

    // A missing entry has no line of its own, so the failure is placed at the parent.
    const json& member(const json& parent, const std::string& path, const std::string& key) const {
        auto it = parent.find(key);
        if (it == parent.end()) fail(path, display(path) + " lacks \"" + key + "\"");
        return *it;
    }

    // Limits must fit an int, because the result is narrowed to one, and hi must not be negative,
    // because it is compared as unsigned. A number written as 5.0 is not an integer to the json
    // library and fails.
    int integer(const json& parent, const std::string& path, const std::string& key, int64_t lo, int64_t hi) const {
        const json& v = member(parent, path, key);
        std::string p = path + "/" + key;
        bool ok = v.is_number_integer();
        int64_t n = 0;
        if (ok) {
            // Large unsigned values are compared before conversion: 18446744073709551615 would
            // turn into -1 as an int64_t, and the message would then rest on a wrapped number.
            if (v.is_number_unsigned()) {
                auto u = v.get<uint64_t>();
                ok = u <= uint64_t(hi);
                n = ok ? int64_t(u) : 0;
            } else {
                n = v.get<int64_t>();
            }
        }
        if (!ok || n < lo || n > hi)
            fail(p, display(p) + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                        " (found " + v.dump() + ")");
        return int(n);
    }

    // Lengths count bytes, not characters. The message for minLen fits only the values passed
    // here, 0 and 1.
    std::string text(const json& parent, const std::string& path, const std::string& key, size_t minLen,
                     size_t maxLen) const {
        const json& v = member(parent, path, key);
        std::string p = path + "/" + key;
        if (!v.is_string()) fail(p, display(p) + " must be a text");
        auto s = v.get<std::string>();
        if (s.size() < minLen) fail(p, display(p) + " must not be empty");
        if (s.size() > maxLen) fail(p, display(p) + " is longer than " + std::to_string(maxLen) + " bytes");
        // The cast keeps UTF-8 text acceptable: where char is signed, bytes from 0x80 up are
        // negative and would count as below a space. Line breaks pass, tabs do not.
        for (char c : s)
            if (static_cast<unsigned char>(c) < ' ' && c != '\n')
                fail(p, display(p) + " contains a control character");
        return s;
    }

    std::string id(const json& parent, const std::string& path, const std::string& key) const {
        std::string s = text(parent, path, key, 1, 200);
        checkId(s, path + "/" + key);
        return s;
    }

    // Apart from id() so that list elements, which have a path but no key, can be checked too.
    void checkId(const std::string& s, const std::string& p) const {
        for (char c : s)
            if (c == ' ' || c == '\n') fail(p, display(p) + " must not contain spaces");
    }

    std::string url(const json& parent, const std::string& path, const std::string& key) const {
        std::string s = text(parent, path, key, 1, 2048);
        std::string p = path + "/" + key;
        bool web = s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0;
        if (!web) fail(p, display(p) + " must be an http or https address (found \"" + s + "\")");
        // 0x7f is tested here because text() rejects only control characters below the space.
        for (char c : s)
            if (c == ' ' || c == '\n' || c == 0x7f) fail(p, display(p) + " must not contain spaces");
        return s;
    }

private:
    LineIndex lines_;
    std::string file_;
};

}  // namespace

// parseGameConfig reads a setting by comparing its text with these names for values 0 to
// kWorldSettingCount - 1. A new setting therefore needs a case here, a higher count and a place in
// that function's error message.
const char* worldSettingName(WorldSetting s) {
    switch (s) {
    case WorldSetting::CarPark: return "carpark";
    case WorldSetting::CityBlock: return "cityblock";
    case WorldSetting::Harbour: return "harbour";
    case WorldSetting::Night: return "night";
    }
    return "carpark";
}

const WorldRange& GameConfig::worldAt(int level) const {
    // Static, so the returned reference outlives the call when a GameConfig has no ranges.
    static const WorldRange kNone{};
    if (world.empty()) return kNone;
    if (level < 1 || level > world.back().to) level = 1;
    // Ranges ascend without gaps, so the first one ending at or after the level holds it, and
    // `from` need not be read. With 1..25 and 26..100, level 26 fails 26 <= 25 and takes the
    // second.
    for (const WorldRange& r : world)
        if (level <= r.to) return r;
    return world.back();
}

GameConfig parseGameConfig(std::string_view text, const std::string& fileName) {
    json root;
    JsonFault fault;
    if (!parseDataJson(text, root, fault))
        throw std::runtime_error(fileName + ":" + std::to_string(lineOf(text, fault.byte)) + ": " + fault.reason);

    // Created only after the parse succeeded, because LineIndex assumes valid JSON: it steps over
    // the colon, for one, without looking at it.
    Checker c(text, fileName);
    GameConfig cfg;
    c.checkObject(root, "", {"vehicles", "world", "storePages", "share", "ads"});

    const json& vehicles = c.member(root, "", "vehicles");
    if (!vehicles.is_array()) c.fail("/vehicles", "vehicles must be a list");
    if (int(vehicles.size()) != vehicle::kVehicleCount)
        c.fail("/vehicles", "vehicles must list " + std::to_string(vehicle::kVehicleCount) +
                                " vehicles in store order (found " + std::to_string(vehicles.size()) + ")");
    for (size_t i = 0; i < vehicles.size(); ++i) {
        std::string p = "/vehicles/" + std::to_string(i);
        const json& v = vehicles[i];
        c.checkObject(v, p, {"name", "price"});
        VehicleConfig vc;
        vc.name = c.text(v, p, "name", 1, 32);
        vc.price = c.integer(v, p, "price", 0, kMaxPrice);
        if (i == 0 && vc.price != 0) c.fail(p + "/price", "vehicle 0 is owned from the start: its price must be 0");
        // The new vehicle is not yet in the list, so back() is the one before it. Equal prices
        // fail too: 0, 500, 500 stops at vehicle 2.
        if (i > 0 && vc.price <= cfg.vehicles.back().price)
            c.fail(p + "/price", "prices must rise in store order: vehicle " + std::to_string(i) + " costs " +
                                     std::to_string(vc.price) + ", vehicle " + std::to_string(i - 1) + " costs " +
                                     std::to_string(cfg.vehicles.back().price));
        cfg.vehicles.push_back(std::move(vc));
    }

    const json& world = c.member(root, "", "world");
    if (!world.is_array() || world.empty()) c.fail("/world", "world must be a list of level ranges");
    for (size_t i = 0; i < world.size(); ++i) {
        std::string p = "/world/" + std::to_string(i);
        const json& r = world[i];
        // Asked before checkObject, which would reject the key with only the general "unknown
        // entry" message.
        if (r.is_object() && r.contains("EName"))
            c.fail(p + "/EName", Checker::display(p + "/EName") +
                                     " is not read here: snow and forest are the courses' own (their \"environment\")");
        c.checkObject(r, p, {"levels", "setting"});
        WorldRange range;
        const json& levels = c.member(r, p, "levels");
        // Compares at full width, so the get<int>() calls below lose nothing: 4294967297 would
        // become 1 in a 32-bit int.
        auto isLevel = [](const json& v) {
            if (!v.is_number_integer()) return false;
            if (v.is_number_unsigned()) return v.get<uint64_t>() >= 1 && v.get<uint64_t>() <= uint64_t(kLevels);
            return v.get<int64_t>() >= 1 && v.get<int64_t>() <= kLevels;
        };
        if (!levels.is_array() || levels.size() != 2 || !isLevel(levels[0]) || !isLevel(levels[1]))
            c.fail(p + "/levels", Checker::display(p + "/levels") + " must be [first, last], two levels from 1 to " +
                                      std::to_string(kLevels) + " (found " + levels.dump() + ")");
        range.from = levels[0].get<int>();
        range.to = levels[1].get<int>();
        // Gaps and overlaps both fail here: after [1, 20] the next range must start at 21. After a
        // range ending at 100 the expected start is 101, which isLevel refuses, so no range can
        // follow it.
        int expected = cfg.world.empty() ? 1 : cfg.world.back().to + 1;
        if (range.from != expected)
            c.fail(p + "/levels", Checker::display(p + "/levels") + " must start at level " + std::to_string(expected) +
                                      " (found " + std::to_string(range.from) + "): the ranges follow each other from level 1");
        if (range.to < range.from || range.to > kLevels)
            c.fail(p + "/levels", Checker::display(p + "/levels") + " must end at a level from " +
                                      std::to_string(range.from) + " to " + std::to_string(kLevels) + " (found " +
                                      std::to_string(range.to) + ")");
        std::string setting = c.text(r, p, "setting", 1, 32);
        bool known = false;
        for (int k = 0; k < kWorldSettingCount; ++k)
            if (setting == worldSettingName(WorldSetting(k))) {
                range.setting = WorldSetting(k);
                known = true;
            }
        if (!known)
            c.fail(p + "/setting", Checker::display(p + "/setting") +
                                       " must be \"carpark\", \"cityblock\", \"harbour\" or \"night\" (found \"" +
                                       setting + "\")");
        cfg.world.push_back(range);
    }
    // Together with the start check in the loop, this puts each level from 1 to 100 in exactly one
    // range. back() exists because an empty list was refused above.
    if (cfg.world.back().to != kLevels)
        c.fail("/world/" + std::to_string(world.size() - 1) + "/levels",
               "world must reach level " + std::to_string(kLevels) + " (its last range ends at " +
                   std::to_string(cfg.world.back().to) + ")");

    const json& pages = c.object(root, "", "storePages", {"moreGames", "rateUs"});
    cfg.moreGamesUrl = c.url(pages, "/storePages", "moreGames");
    cfg.rateUsUrl = c.url(pages, "/storePages", "rateUs");

    // The section and both its entries are optional, and what is absent keeps the default from
    // GameConfig. A minimum of 0 lets an empty text replace that default.
    if (root.contains("share")) {
        const json& share = c.object(root, "", "share", {"subject", "body"});
        if (share.contains("subject")) cfg.shareSubject = c.text(share, "/share", "subject", 0, 500);
        if (share.contains("body")) cfg.shareBody = c.text(share, "/share", "body", 0, 2000);
    }

    const json& ads = c.object(root, "", "ads",
                               {"BannerAdUnitId", "RectBannerAdUnitId", "interstitialAdUnitId", "rewardedAdUnitId",
                                "secondaryGameId", "VIDEO_PLACEMENT", "REWARDED_VIDEO_PLACEMENT"});
    cfg.ads.BannerAdUnitId = c.id(ads, "/ads", "BannerAdUnitId");
    cfg.ads.RectBannerAdUnitId = c.id(ads, "/ads", "RectBannerAdUnitId");
    cfg.ads.rewardedAdUnitId = c.id(ads, "/ads", "rewardedAdUnitId");
    const json& inter = c.member(ads, "/ads", "interstitialAdUnitId");
    if (!inter.is_array() || inter.size() < 2)
        c.fail("/ads/interstitialAdUnitId", "ads.interstitialAdUnitId must be a list of at least two ids");
    // id() looks its value up by key, which list elements lack, so type, emptiness and spaces are
    // checked element by element.
    for (size_t i = 0; i < inter.size(); ++i) {
        std::string p = "/ads/interstitialAdUnitId/" + std::to_string(i);
        if (!inter[i].is_string() || inter[i].get<std::string>().empty())
            c.fail(p, Checker::display(p) + " must be a non-empty text");
        c.checkId(inter[i].get<std::string>(), p);
        cfg.ads.interstitialAdUnitId.push_back(inter[i].get<std::string>());
    }
    cfg.ads.secondaryGameId = c.id(ads, "/ads", "secondaryGameId");
    cfg.ads.VIDEO_PLACEMENT = c.id(ads, "/ads", "VIDEO_PLACEMENT");
    cfg.ads.REWARDED_VIDEO_PLACEMENT = c.id(ads, "/ads", "REWARDED_VIDEO_PLACEMENT");
    return cfg;
}

}  // namespace ts::content
