/*
 * Turns course and index JSON into checked course data, and works out what a course leaves unsaid:
 * its parking bay and its boundary walls. parseCourse reads the prototypes first, then the prop
 * tree through parseList and parseProp, which call each other for children, then the path, and
 * only then applies the rules that need the whole course. A Reader passes through all of this and
 * turns a fault into a CourseError with the file and a JSON pointer. Positions on the ground are
 * pairs of x and z, and yaws are in degrees.
 */
#include "content/courses/CourseData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/DataJson.h"

namespace ts::content {

namespace {

using nlohmann::json;

// Typed access to JSON values, where `at` is the pointer of the value being read and goes into the
// error. It holds a reference to the file name, so that string must outlive the Reader.
struct Reader {
    const std::string& file;

    [[noreturn]] void fail(const std::string& place, const std::string& reason) const {
        throw CourseError(file, place, reason);
    }

    // The returned reference points into obj, so the parsed tree must stay alive while it is used.
    const json& need(const json& obj, const std::string& at, const char* key) const {
        auto it = obj.find(key);
        if (it == obj.end()) fail(at, std::string("missing \"") + key + "\"");
        return *it;
    }

    // Refusing unknown keys makes a misspelt optional key an error; otherwise its default would be
    // used without a word.
    void keys(const json& obj, const std::string& at, std::initializer_list<const char*> allowed) const {
        if (!obj.is_object()) fail(at, "expected an object");
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
            if (!known) fail(at + "/" + it.key(), "unknown key \"" + it.key() + "\"");
        }
    }

    float number(const json& v, const std::string& at) const {
        if (!v.is_number()) fail(at, "expected a number");
        const double d = v.get<double>();
        // Tested as a double before narrowing, since a JSON number such as 1e300 fits a double but
        // not a float. The negated comparison also refuses NaN.
        if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) fail(at, "number out of range");
        return float(d);
    }

    int integer(const json& v, const std::string& at) const {
        if (!v.is_number_integer()) fail(at, "expected an integer");
        // The JSON library keeps non-negative integers as unsigned. Those need their own
        // comparison, because a value above the int64_t range would turn negative when read as
        // signed and could pass the test.
        if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                                   : (v.get<int64_t>() < std::numeric_limits<int>::min() ||
                                      v.get<int64_t>() > std::numeric_limits<int>::max()))
            fail(at, "integer out of range");
        return v.get<int>();
    }

    bool boolean(const json& v, const std::string& at) const {
        if (!v.is_boolean()) fail(at, "expected true or false");
        return v.get<bool>();
    }

    std::string text(const json& v, const std::string& at) const {
        if (!v.is_string()) fail(at, "expected a string");
        return v.get<std::string>();
    }

    glm::vec3 vec3(const json& v, const std::string& at) const {
        if (!v.is_array() || v.size() != 3) fail(at, "expected [x, y, z]");
        return {number(v[0], at + "/0"), number(v[1], at + "/1"), number(v[2], at + "/2")};
    }

    // Reads three numbers that must each be above 0, used for sizes and scales; the error points
    // at the component that fails, such as "/size/1".
    glm::vec3 positive(const json& v, const std::string& at) const {
        glm::vec3 s = vec3(v, at);
        for (int i = 0; i < 3; ++i)
            if (!(s[i] > 0)) fail(at + "/" + std::to_string(i), "size must be above 0");
        return s;
    }

    EName environment(const json& v, const std::string& at) const {
        const std::string name = text(v, at);
        if (name == "Snow") return EName::Snow;
        if (name == "Forest") return EName::Forest;
        fail(at, "a dressing is \"Snow\" or \"Forest\", not \"" + name + "\"");
    }
};

Shape shapeOf(const Reader& r, const json& v, const std::string& at) {
    std::string k = r.text(v, at);
    if (k == "empty") return Shape::Empty;
    if (k == "box") return Shape::Box;
    if (k == "cone") return Shape::Cone;
    if (k == "cylinder") return Shape::Cylinder;
    r.fail(at, "unknown prop kind \"" + k + "\" (box, cone, cylinder or empty)");
}

// Shared defaults of props, by name.
using Protos = std::map<std::string, json>;

// How many copies were made so far for each base name. One object serves the whole course, so
// numbering runs on across lists: two cones placed in one entry and one in a later entry of the
// same name become (1), (2) and (3).
struct Names {
    std::map<std::string, int> counters;
};

// Declared ahead because parseProp needs it for children while it needs parseProp for each entry.
// inGroup tells whether an ancestor has checkColliders.
void parseList(const Reader& r, const Protos& protos, const json& list, const std::string& at, bool inGroup,
               Names& names, std::vector<PropData>& out);

// A prop's own keys over those of its prototype.
json withProto(const Reader& r, const Protos& protos, const json& given, const std::string& at) {
    if (!given.is_object()) r.fail(at, "expected an object");
    if (!given.contains("proto")) return given;
    const std::string name = r.text(given["proto"], at + "/proto");
    auto it = protos.find(name);
    if (it == protos.end()) r.fail(at + "/proto", "no prototype named \"" + name + "\"");
    json merged = it->second;
    // The merge is one level deep: a key given by the prop replaces the prototype's whole value,
    // so its own "children" list replaces the prototype's list and is not appended to it. "proto"
    // itself is left out, as parseProp does not know that key.
    for (auto kv = given.begin(); kv != given.end(); ++kv)
        if (kv.key() != "proto") merged[kv.key()] = kv.value();
    return merged;
}

// Builds one prop and its subtree from an entry that already has its prototype merged in and its
// placements expanded. Fields are read in an order that later checks depend on: shape and size
// before the collider, the collider before the trigger, and checkColliders before the children.
PropData parseProp(const Reader& r, const Protos& protos, const json& j, const std::string& at, bool inGroup,
                   Names& names) {
    // "proto" and "at" are missing from this list on purpose: withProto and parseList have dealt
    // with them by now.
    r.keys(j, at,
           {"name", "kind", "size", "colour", "tag", "pos", "yaw", "scale", "active", "box", "boxCenter",
            "trigger", "meshCollider", "checkColliders", "plank", "moveup", "children"});
    PropData p;
    p.place = at;
    p.name = r.text(r.need(j, at, "name"), at + "/name");
    if (p.name.empty()) r.fail(at + "/name", "empty name");
    p.shape = shapeOf(r, r.need(j, at, "kind"), at + "/kind");
    if (p.shape != Shape::Empty) p.size = r.positive(r.need(j, at, "size"), at + "/size");
    else if (j.contains("size")) r.fail(at + "/size", "a prop of kind \"empty\" has no size");
    if (j.contains("colour")) p.colour = r.text(j["colour"], at + "/colour");
    if (j.contains("tag")) p.tag = r.text(j["tag"], at + "/tag");
    if (j.contains("pos")) p.pos = r.vec3(j["pos"], at + "/pos");
    if (j.contains("yaw")) p.yaw = r.number(j["yaw"], at + "/yaw");
    if (j.contains("scale")) p.scale = r.positive(j["scale"], at + "/scale");
    if (j.contains("active")) p.active = r.boolean(j["active"], at + "/active");

    // This looks at presence alone, so even "meshCollider": false beside a box is refused.
    if (j.contains("box") && j.contains("meshCollider"))
        r.fail(at + "/meshCollider", "a prop has either a box or a mesh collider");
    if (j.contains("box")) {
        p.collider = ColliderKind::Box;
        glm::vec3 lo, hi;
        // Needs the shape and size set above; for an empty prop both corners are the origin.
        meshBounds(p, lo, hi);
        // Only true asks for a fitted box. false falls through to the size reading and is refused
        // there, so a prop without a box leaves the key out.
        if (j["box"].is_boolean() && j["box"].get<bool>()) {
            if (p.shape == Shape::Empty) r.fail(at + "/box", "\"box\": true fits a mesh, and there is none");
            p.boxSize = hi - lo;
        } else {
            p.boxSize = r.positive(j["box"], at + "/box");
        }
        // By default the box is centred on the mesh, not on the prop's origin. This also holds for
        // a box of authored size: on a cone 2 high the centre is at y = 1.
        p.boxCenter = (lo + hi) * 0.5f;
        if (j.contains("boxCenter")) p.boxCenter = r.vec3(j["boxCenter"], at + "/boxCenter");
    } else if (j.contains("boxCenter")) {
        r.fail(at + "/boxCenter", "no box collider to centre");
    }
    if (j.contains("meshCollider") && r.boolean(j["meshCollider"], at + "/meshCollider")) {
        if (p.shape == Shape::Empty) r.fail(at + "/meshCollider", "a mesh collider needs a mesh");
        p.collider = ColliderKind::Mesh;
    }
    if (j.contains("trigger")) {
        p.trigger = r.boolean(j["trigger"], at + "/trigger");
        // Relies on the collider having been decided above; "trigger": false is accepted with any
        // collider or none.
        if (p.trigger && p.collider != ColliderKind::Box) r.fail(at + "/trigger", "only a box collider can be a trigger");
    }
    if (j.contains("checkColliders")) p.checkColliders = r.boolean(j["checkColliders"], at + "/checkColliders");
    if (j.contains("plank")) p.plank = r.boolean(j["plank"], at + "/plank");
    if (j.contains("moveup")) {
        const json& m = j["moveup"];
        const std::string mat = at + "/moveup";
        r.keys(m, mat, {"movedownpoint", "delay"});
        p.moveup = true;
        p.movedownpoint = r.number(r.need(m, mat, "movedownpoint"), mat + "/movedownpoint");
        p.delay = r.number(r.need(m, mat, "delay"), mat + "/delay");
        if (p.delay < 0) r.fail(mat + "/delay", "delay must not be negative");
    }
    // The group flag passes down the whole subtree, so a moving pole or plank is refused at any
    // depth below a checkColliders prop, not just among its direct children.
    if (j.contains("children"))
        parseList(r, protos, j["children"], at + "/children", inGroup || p.checkColliders, names, p.children);

    // Layout rules of the props the game components work on.
    if (int(p.moveup) + int(p.plank) + int(p.checkColliders) > 1)
        r.fail(at, "moveup, plank and checkColliders do not share a prop");
    if (p.moveup) {
        if (inGroup) r.fail(at + "/moveup", "a moving pole cannot sit in a checkColliders group");
        if (p.collider != ColliderKind::Box || p.trigger) r.fail(at + "/box", "a moving pole needs a solid box collider");
        // The comparison uses the collider's own height without the prop's scale. Exactly 0.5 is
        // refused too, as the shrinking would leave nothing.
        if (!(p.boxSize.y > 0.5f))
            r.fail(at + "/box/1", "pole collider height " + std::to_string(p.boxSize.y) +
                                      " must be above 0.5 (it shrinks by 0.5 at run time)");
    }
    if (p.plank) {
        if (inGroup) r.fail(at + "/plank", "a plank cannot sit in a checkColliders group");
        if (p.children.empty()) r.fail(at + "/children", "a plank needs its board as child 0");
        // Safe to index because the empty list was refused just before. The errors use the board's
        // own place, so they point at the child and not at the plank.
        const PropData& board = p.children[0];
        if (board.collider != ColliderKind::Box || board.trigger)
            r.fail(board.place + "/box", "the plank's board (child 0) needs a solid box collider");
    }
    if (p.checkColliders)
        for (const auto& c : p.children)
            if (c.shape == Shape::Empty) r.fail(c.place + "/kind", "every direct child of a checkColliders group needs a mesh");
    if (p.tag == "fail" && p.shape == Shape::Empty) r.fail(at + "/tag", "a prop tagged \"fail\" needs a mesh");
    if ((p.tag == "coin" || p.tag == "gameover") && !(p.collider == ColliderKind::Box && p.trigger))
        r.fail(at + "/trigger", "a \"" + p.tag + "\" prop needs a trigger box collider");
    if (p.tag == "EndPoint") {
        if (p.collider == ColliderKind::None || p.trigger)
            r.fail(at + "/box", "the end point needs a solid collider");
        // Must come before the look at child 1 below, which would otherwise read past the end of
        // the list.
        if (p.children.size() < 2)
            r.fail(at + "/children", "the end point needs at least two children (child 1 shows the arrival)");
        if (p.children[1].active) r.fail(p.children[1].place + "/active", "the arrival effect (child 1) starts inactive");
    }
    if (p.tag == "pole") r.fail(at + "/tag", "\"pole\" is given at run time, not authored");
    return p;
}

// A list of props; an entry with "at" stands for one copy per placement
// ([x, z], [x, z, yaw] or [x, z, yaw, length along z]), named NAME (1), NAME (2), ...
void parseList(const Reader& r, const Protos& protos, const json& list, const std::string& at, bool inGroup,
               Names& names, std::vector<PropData>& out) {
    if (!list.is_array()) r.fail(at, "expected an array");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string here = at + "/" + std::to_string(i);
        // Merged before "at" is looked for, so a prototype may supply the placements as well.
        json j = withProto(r, protos, list[i], here);
        if (!j.contains("at")) {
            out.push_back(parseProp(r, protos, j, here, inGroup, names));
            continue;
        }
        // A copy, not a reference: the next line removes the entry from j, and the list is still
        // needed in the loop.
        const json places = j["at"];
        j.erase("at");
        if (!places.is_array()) r.fail(here + "/at", "expected an array of placements");
        const std::string base = r.text(r.need(j, here, "name"), here + "/name");
        // Only the height of "pos" is kept for placed copies; x and z come from each placement.
        float y = 0;
        if (j.contains("pos")) y = r.vec3(j["pos"], here + "/pos").y;
        for (size_t k = 0; k < places.size(); ++k) {
            const std::string pat = here + "/at/" + std::to_string(k);
            const json& e = places[k];
            if (!e.is_array() || e.size() < 2 || e.size() > 4) r.fail(pat, "expected [x, z], [x, z, yaw] or [x, z, yaw, length]");
            // Starts afresh from the shared entry each time, so a yaw or length given for one
            // placement does not carry over to the next.
            json one = j;
            // The counter rises before use, so numbering starts at 1. An entry named "Cone" with
            // "at": [[1, 2], [3, 4, 90]] gives "Cone (1)" at x 1, z 2 and "Cone (2)" at x 3, z 4
            // with yaw 90.
            one["name"] = base + " (" + std::to_string(++names.counters[base]) + ")";
            one["pos"] = json::array({r.number(e[0], pat + "/0"), y, r.number(e[1], pat + "/1")});
            if (e.size() >= 3) one["yaw"] = r.number(e[2], pat + "/2");
            if (e.size() == 4) {
                if (!one.contains("size")) r.fail(pat + "/3", "a length needs a prop with a size");
                one["size"][2] = r.number(e[3], pat + "/3");
            }
            // The placement's pointer becomes the prop's place, so a fault in a shared key is
            // reported under the copy: a length of 0 in the first placement shows up as
            // ".../at/0/size/2". Children are parsed anew for each copy and get places below it.
            PropData p = parseProp(r, protos, one, pat, inGroup, names);
            out.push_back(std::move(p));
        }
    }
}

// Reads one path point; without options it keeps the defaults of PathPoint.
PathPoint parsePoint(const Reader& r, const json& j, const std::string& at) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) r.fail(at, "expected [x, z] or [x, z, {options}]");
    PathPoint p;
    p.pos = {r.number(j[0], at + "/0"), r.number(j[1], at + "/1")};
    if (j.size() == 3) {
        const json& o = j[2];
        r.keys(o, at + "/2", {"reverse", "waitFor"});
        if (o.contains("reverse")) p.reverse = r.boolean(o["reverse"], at + "/2/reverse");
        if (o.contains("waitFor")) {
            p.waitFor = r.text(o["waitFor"], at + "/2/waitFor");
            // An empty name is refused because parseCourse takes an empty waitFor to mean that the
            // point waits for no gate.
            if (p.waitFor.empty()) r.fail(at + "/2/waitFor", "empty gate name");
        }
    }
    return p;
}

// Line and column of a byte offset.
std::string lineColumn(std::string_view text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

json parseJson(std::string_view text, const std::string& file) {
    json root;
    JsonFault fault;
    // The place is a line and column here, since without a parsed tree there is no JSON pointer to
    // give.
    if (!parseDataJson(text, root, fault)) throw CourseError(file, lineColumn(text, fault.byte), fault.reason);
    return root;
}

std::string readFile(const std::string& path) {
    // Binary mode keeps line ends untranslated, so the byte offsets in errors match the file on
    // disk.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CourseError(path, "/", "cannot open the file");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The end point's pose in course coordinates (its parents' offsets, turns and scales applied).
bool findEndPoint(const std::vector<PropData>& props, glm::vec2 origin, float yaw, glm::vec3 scale,
                  const PropData*& found, glm::vec2& at, float& atYaw, glm::vec3& atScale) {
    // Depth-first search carrying the pose of the parent: origin, yaw and scale describe the frame
    // the props in this list stand in. Heights play no part in the position.
    for (const auto& p : props) {
        const float a = glm::radians(yaw);
        // A prop's offset is scaled and turned by its parents only; its own yaw and scale take
        // effect for its children through the recursive call.
        const glm::vec2 local{p.pos.x * scale.x, p.pos.z * scale.z};
        // Yaw turns +z towards +x: at 90 degrees a local offset of (0, 2) becomes (2, 0).
        // deriveBay and courseBoundary use the same convention, so they must change together.
        const glm::vec2 pos = origin + glm::vec2(local.x * std::cos(a) + local.y * std::sin(a),
                                                 -local.x * std::sin(a) + local.y * std::cos(a));
        const glm::vec3 s = scale * p.scale;
        if (p.tag == "EndPoint") {
            found = &p;
            at = pos;
            atYaw = yaw + p.yaw;
            atScale = s;
            return true;
        }
        if (findEndPoint(p.children, pos, yaw + p.yaw, s, found, at, atYaw, atScale)) return true;
    }
    return false;
}

// Works out the bay for a course that gives none, from the end point and, when child 0 has a mesh,
// from that marker's size and position. Without an end point the default bay is returned.
BayData deriveBay(const std::vector<PropData>& props) {
    const PropData* end = nullptr;
    glm::vec2 at{0.0f};
    float yaw = 0;
    glm::vec3 scale{1.0f};
    BayData bay;
    if (!findEndPoint(props, {0, 0}, 0, glm::vec3(1.0f), end, at, yaw, scale)) return bay;
    // In the end point's frame: across is x, the car arrives from -z.
    float width = end->size.x, farEdge = -end->size.z * 0.5f;
    if (!end->children.empty() && end->children[0].shape != Shape::Empty) {
        const PropData& m = end->children[0];
        width = m.size.x * m.scale.x;  // in the end point's own units, scaled below
        // The marker's edge on the -z side. With the marker at z = -2 and 4 long, this is -2 - 2 =
        // -4.
        farEdge = m.pos.z - m.size.z * m.scale.z * 0.5f;
    }
    // The bay is pushed further to -z by this room, then reaches from the end point's origin (z =
    // 0) to farEdge. Its depth is therefore -farEdge and its middle lies at half of farEdge, both
    // scaled along z.
    farEdge -= kBayRoomBehindMarker;
    const float depth = -farEdge * scale.z, mid = farEdge * 0.5f * scale.z;
    const float a = glm::radians(yaw);
    // The middle lies on the end point's z axis, so only the z terms of the turn remain. A
    // sideways offset of the marker does not move the bay.
    bay.centre = at + glm::vec2(mid * std::sin(a), mid * std::cos(a));
    bay.size = {width * scale.x, depth};
    bay.yaw = yaw;
    return bay;
}

}  // namespace

// Bounds in the prop's own space, before its scale. A cone stands on its base while boxes and
// cylinders are centred: at a height of 2 a cone spans y 0 to 2 and a box -1 to 1.
void meshBounds(const PropData& p, glm::vec3& lo, glm::vec3& hi) {
    const glm::vec3 h = p.size * 0.5f;
    switch (p.shape) {
    case Shape::Empty: lo = hi = glm::vec3(0.0f); break;
    case Shape::Box:
    case Shape::Cylinder:
        lo = -h;
        hi = h;
        break;
    case Shape::Cone:
        lo = {-h.x, 0, -h.z};
        hi = {h.x, p.size.y, h.z};
        break;
    }
}

// parseCourse compares the authored "kind" with these words, so changing one changes which files
// are accepted.
const char* mirrorKindName(MirrorPatch::Kind k) { return k == MirrorPatch::Kind::Ice ? "ice" : "wet"; }

// Parses and checks a whole course; the first fault throws, so a returned course has passed every
// check here.
CourseData parseCourse(std::string_view text, const std::string& file) {
    const Reader r{file};
    const json root = parseJson(text, file);
    r.keys(root, "",
           {"level", "difficulty", "clearance", "environment", "start", "path", "protos", "props", "bay", "mirrors"});
    CourseData c;
    c.file = file;
    c.level = r.integer(r.need(root, "", "level"), "/level");
    if (c.level < 1 || c.level > 100) r.fail("/level", "level " + std::to_string(c.level) + " is not 1..100");
    if (root.contains("difficulty")) c.difficulty = r.number(root["difficulty"], "/difficulty");
    if (root.contains("clearance")) c.clearance = r.number(root["clearance"], "/clearance");
    if (root.contains("environment")) c.environment = r.environment(root["environment"], "/environment");

    const json& start = r.need(root, "", "start");
    r.keys(start, "/start", {"pos", "yaw"});
    c.startPos = r.vec3(r.need(start, "/start", "pos"), "/start/pos");
    if (start.contains("yaw")) c.startYaw = r.number(start["yaw"], "/start/yaw");

    // Collected in full before any prop is read, so a prop can use a prototype wherever it stands
    // in the file.
    Protos protos;
    if (root.contains("protos")) {
        const json& p = root["protos"];
        if (!p.is_object()) r.fail("/protos", "expected an object");
        for (auto it = p.begin(); it != p.end(); ++it) {
            if (!it.value().is_object()) r.fail("/protos/" + it.key(), "expected an object");
            // withProto merges a single level, so a prototype that named another would not get the
            // other's keys.
            if (it.value().contains("proto")) r.fail("/protos/" + it.key() + "/proto", "prototypes do not nest");
            // The keys inside are not checked here. They are checked once merged into a prop, so a
            // mistake is reported at the prop that uses the prototype.
            protos[it.key()] = it.value();
        }
    }
    Names names;
    parseList(r, protos, r.need(root, "", "props"), "/props", false, names, c.props);

    const json& path = r.need(root, "", "path");
    if (!path.is_array() || path.empty()) r.fail("/path", "expected a non-empty array of points");
    for (size_t i = 0; i < path.size(); ++i) c.path.push_back(parsePoint(r, path[i], "/path/" + std::to_string(i)));

    // Course-wide rules: one end point, one ground, gates named once and known to the path.
    int ends = 0, grounds = 0;
    std::map<std::string, int> gateNames;
    // A prop counts as a gate when it or a descendant moves up or is a plank, so the path may name
    // a parent that holds the moving part. It is a std::function because a lambda held by auto
    // could not call itself by name.
    std::function<bool(const PropData&)> isGate = [&](const PropData& p) {
        if (p.moveup || p.plank) return true;
        for (const auto& ch : p.children)
            if (isGate(ch)) return true;
        return false;
    };
    forEachProp(c.props, [&](const PropData& p) {
        if (p.tag == "EndPoint") ++ends;
        if (isGate(p)) ++gateNames[p.name];
    });
    // Only the top level is searched, as in courseBoundary; a nested prop called "Ground" does not
    // count.
    for (const auto& p : c.props)
        if (p.name == "Ground") ++grounds;
    if (ends == 0) r.fail("/props", "no end point (a prop tagged \"EndPoint\")");
    if (ends > 1) r.fail("/props", std::to_string(ends) + " end points; a course has one");
    if (grounds != 1) r.fail("/props", "a course has one top-level prop named \"Ground\"");
    for (size_t i = 0; i < c.path.size(); ++i) {
        const std::string& g = c.path[i].waitFor;
        if (g.empty()) continue;
        auto it = gateNames.find(g);
        if (it == gateNames.end())
            r.fail("/path/" + std::to_string(i) + "/2/waitFor", "no moving pole or plank named \"" + g + "\"");
        // Two gates of one name would leave it unclear which of them the point waits for.
        if (it->second > 1)
            r.fail("/path/" + std::to_string(i) + "/2/waitFor", "gate name \"" + g + "\" is not unique");
        if (i + 1 == c.path.size())
            r.fail("/path/" + std::to_string(i) + "/2/waitFor", "the last point cannot wait for a gate");
    }

    // A rectangle on the ground: "centre" [x, z], "size" [across, along] above 0, "yaw".
    auto rectangle = [&r](const json& o, const std::string& at, glm::vec2& centre, glm::vec2& size, float& yaw) {
        const json& cj = r.need(o, at, "centre");
        if (!cj.is_array() || cj.size() != 2) r.fail(at + "/centre", "expected [x, z]");
        centre = {r.number(cj[0], at + "/centre/0"), r.number(cj[1], at + "/centre/1")};
        const json& sj = r.need(o, at, "size");
        if (!sj.is_array() || sj.size() != 2) r.fail(at + "/size", "expected [across, along]");
        size = {r.number(sj[0], at + "/size/0"), r.number(sj[1], at + "/size/1")};
        if (!(size.x > 0) || !(size.y > 0)) r.fail(at + "/size", "needs a positive size");
        // When the file gives no yaw, the caller's value stays as it was.
        if (o.contains("yaw")) yaw = r.number(o["yaw"], at + "/yaw");
    };
    if (root.contains("bay")) {
        const json& b = root["bay"];
        r.keys(b, "/bay", {"centre", "size", "yaw"});
        rectangle(b, "/bay", c.bay.centre, c.bay.size, c.bay.yaw);
        c.bayAuthored = true;
    } else {
        // Comes after the count of end points above, so the search in deriveBay has one definite
        // target.
        c.bay = deriveBay(c.props);
    }
    if (root.contains("mirrors")) {
        const json& list = root["mirrors"];
        if (!list.is_array()) r.fail("/mirrors", "expected an array of patches");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = "/mirrors/" + std::to_string(i);
            r.keys(list[i], at, {"kind", "centre", "size", "yaw"});
            MirrorPatch m;
            const std::string kind = r.text(r.need(list[i], at, "kind"), at + "/kind");
            if (kind == mirrorKindName(MirrorPatch::Kind::Wet)) m.kind = MirrorPatch::Kind::Wet;
            else if (kind == mirrorKindName(MirrorPatch::Kind::Ice)) m.kind = MirrorPatch::Kind::Ice;
            else r.fail(at + "/kind", "\"" + kind + "\" is not \"wet\" or \"ice\"");
            rectangle(list[i], at, m.centre, m.size, m.yaw);
            c.mirrors.push_back(m);
        }
    }
    return c;
}

CourseData loadCourseFile(const std::string& path) { return parseCourse(readFile(path), path); }

const char* environmentName(EName e) { return e == EName::Snow ? "Snow" : "Forest"; }

std::string courseFileName(int level) {
    // Three digits at least, padded with zeros: level 7 gives "level007.json".
    char buf[32];
    std::snprintf(buf, sizeof buf, "level%03d.json", level);
    return buf;
}

std::vector<StartPose> loadCourseIndex(const std::string& path, int levels) {
    return parseCourseIndex(readFile(path), path, levels);
}

// Reads the start poses of all levels from one file, so they can be had without parsing each
// course. The list must hold exactly `levels` entries, because an entry's index is its level less
// 1.
std::vector<StartPose> parseCourseIndex(std::string_view text, const std::string& path, int levels) {
    const Reader r{path};
    const json root = parseJson(text, path);
    r.keys(root, "", {"start", "environment"});
    const json& list = r.need(root, "", "start");
    if (!list.is_array() || int(list.size()) != levels)
        r.fail("/start", "expected " + std::to_string(levels) + " start poses");
    std::vector<StartPose> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "/start/" + std::to_string(i);
        const json& e = list[i];
        if (!e.is_array() || e.size() != 4) r.fail(at, "expected [x, y, z, yaw]");
        // The dressing starts unset and is filled in below for the levels that are listed.
        out.push_back({{r.number(e[0], at + "/0"), r.number(e[1], at + "/1"), r.number(e[2], at + "/2")},
                       r.number(e[3], at + "/3"), std::nullopt});
    }
    // The dressed levels: {"Snow": [levels], "Forest": [levels]}, each level in one list at most.
    if (root.contains("environment")) {
        const json& env = root["environment"];
        r.keys(env, "/environment", {"Snow", "Forest"});
        for (auto it = env.begin(); it != env.end(); ++it) {
            const std::string at = "/environment/" + it.key();
            // The key is read by the same function as a course's own "environment" value, so both
            // files accept the same words.
            const EName dressing = r.environment(it.key(), at);
            if (!it.value().is_array()) r.fail(at, "expected an array of levels");
            for (size_t i = 0; i < it.value().size(); ++i) {
                const std::string place = at + "/" + std::to_string(i);
                const int level = r.integer(it.value()[i], place);
                if (level < 1 || level > levels)
                    r.fail(place, "level " + std::to_string(level) + " is not 1.." + std::to_string(levels));
                // A reference into out is sound here because the vector has reached its full
                // length and no longer grows.
                auto& slot = out[size_t(level - 1)].environment;
                // A second mention is refused even within the same list, so a level given twice
                // under "Snow" fails as well.
                if (slot)
                    r.fail(place, "level " + std::to_string(level) + " is already dressed as " +
                                      environmentName(*slot));
                slot = dressing;
            }
        }
    }
    return out;
}

// Makes four invisible-by-design colliders around the ground, tagged "fail". They are built
// directly and do not pass through parseProp, so its rules are not applied to them.
std::vector<PropData> courseBoundary(const CourseData& c) {
    std::vector<PropData> walls;
    const PropData* ground = nullptr;
    for (const auto& p : c.props)
        if (p.name == "Ground") ground = &p;
    if (!ground) return walls;
    // Half the scaled ground, drawn in by the inset so the walls stand inside its edges. A ground
    // 40 wide at scale 1 gives hx = 20 less the inset.
    const float hx = ground->size.x * ground->scale.x * 0.5f - kBoundaryInset;
    const float hz = ground->size.z * ground->scale.z * 0.5f - kBoundaryInset;
    const float top = ground->pos.y + ground->size.y * ground->scale.y * 0.5f;
    const float a = glm::radians(ground->yaw);
    const glm::vec2 ax(std::cos(a), -std::sin(a)), az(std::sin(a), std::cos(a));  // the ground's X and Z
    struct Side { glm::vec2 at; float yaw, length; };
    // The walls across z are 2 * hx long and those across x are 2 * hz, so they meet at the
    // corners. Each yaw turns the wall's own +z outwards: 90 faces the ground's +x and 270 its -x.
    const Side sides[4] = {{az * hz, 0, 2 * hx}, {-az * hz, 180, 2 * hx}, {ax * hx, 90, 2 * hz}, {-ax * hx, 270, 2 * hz}};
    for (int i = 0; i < 4; ++i) {
        PropData w;
        w.name = "Boundary (" + std::to_string(i + 1) + ")";
        w.place = "/props/0";
        w.tag = "fail";
        w.pos = {ground->pos.x + sides[i].at.x, top, ground->pos.z + sides[i].at.y};
        w.yaw = ground->yaw + sides[i].yaw;
        w.collider = ColliderKind::Box;
        w.boxSize = {sides[i].length, kBoundaryHeight, 0.2f};
        // The wall's origin sits on top of the ground, so raising the box by half its height makes
        // it stand there and not sink halfway in.
        w.boxCenter = {0, kBoundaryHeight * 0.5f, 0};
        walls.push_back(std::move(w));
    }
    return walls;
}

}  // namespace ts::content
