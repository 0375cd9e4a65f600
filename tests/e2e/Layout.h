#pragma once
// Boxes of the dump's widget `rect`s ([x, y, w, h] in canvas units) and the screen shapes
// the layout tests run at.
#include <array>
#include <string>

#include <nlohmann/json.hpp>

namespace e2e {

using Box = std::array<double, 4>;  // x, y, w, h in canvas units

struct Shape {
    int w, h;
    const char* name;
};

inline Box boxOf(const nlohmann::json& e) { return {e["rect"][0], e["rect"][1], e["rect"][2], e["rect"][3]}; }

inline bool inside(const Box& a, const Box& b) {  // a within b
    return a[0] >= b[0] - 0.01 && a[1] >= b[1] - 0.01 && a[0] + a[2] <= b[0] + b[2] + 0.01 &&
           a[1] + a[3] <= b[1] + b[3] + 0.01;
}

inline bool overlap(const Box& a, const Box& b) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

// The script line that lays the interface out at this shape.
inline std::string screenLine(const Shape& s) { return "screen " + std::to_string(s.w) + " " + std::to_string(s.h) + "\n"; }

}  // namespace e2e
