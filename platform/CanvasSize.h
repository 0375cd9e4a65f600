#pragma once
// The reference canvas the interface is laid out on: positions and sizes of widgets are in
// its units.
namespace ts {

constexpr float kCanvasWidth = 1920, kCanvasHeight = 1080;

}  // namespace ts
