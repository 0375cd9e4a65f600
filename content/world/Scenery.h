#pragma once
// The world beyond a course's fence, drawn only: trees and hedges, lamp posts, office
// blocks and towers, a harbour's channel flowing along its quay, cranes and containers,
// hills on the horizon; at night lit lamps with pools of light on the lot. Nothing of it
// can be reached (the fence stands between), so nothing of it collides. One object whose
// renderers fill themselves in on the first frame drawn (headless runs read no model and
// place nothing), with the harbour's channel as its child "WaterChannel".
#include <map>
#include <optional>
#include <string>

#include "content/GameConfig.h"
#include "content/world/WorldLook.h"
#include "platform/SceneObject.h"
#include "props/EName.h"

namespace ts::content {

// The scenery of `level` (its course's ground decides where things stand; no level:
// around the origin) in `setting`, without the pieces that `dressing` (the level's snow or
// forest, when it has one) would contradict: no office blocks or hedges in a forest, no
// green leaves under snow.
SceneObject& buildScenery(int level, WorldSetting setting, std::optional<EName> dressing = std::nullopt);

// Gives `group` the scenery a dressing adds on top of `setting` round level's lot (snow:
// drifts against the fence, pines under snow, snowmen; forest: woods of pines, conifers and
// trees with logs and rocks), clear of the setting's own, filled in when first drawn.
void fillDressingScenery(SceneObject& group, int level, WorldSetting setting, EName dressing);

// How many pieces of each model the level's scenery and its dressing's stand, by model
// (and node) name, as the renderers above place them when first drawn.
std::map<std::string, int> sceneryCounts(int level, WorldSetting setting, std::optional<EName> dressing);

// The far horizon's four sets of the driving scene (envExtraobjects 0..3: towers, woods,
// hills and flats on a ring 150 to 400 m out), each filled in when first drawn.
void fillHorizonSet(SceneObject& set, int index);

}  // namespace ts::content
