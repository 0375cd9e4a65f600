#pragma once
// The world beyond a course's fence, drawn only: trees and hedges, lamp posts, office
// blocks and towers, a harbour's channel flowing along its quay, cranes and containers,
// hills on the horizon; at night lit lamps with pools of light on the lot. Nothing of it
// can be reached (the fence stands between), so nothing of it collides. One object whose
// renderers fill themselves in on the first frame drawn (headless runs read no model and
// place nothing), with the harbour's channel as its child "WaterChannel".
#include "content/GameConfig.h"
#include "content/world/WorldLook.h"
#include "platform/SceneObject.h"
#include "props/EName.h"

namespace ts::content {

// The scenery of `level` (its course's ground decides where things stand; no level:
// around the origin) in `setting`.
SceneObject& buildScenery(int level, WorldSetting setting);

// Gives `group` the scenery a dressing adds on top of `setting` round level's lot (snow:
// drifts against the fence, pines under snow, snowmen; forest: woods of pines, conifers and
// trees with logs and rocks), clear of the setting's own, filled in when first drawn.
void fillDressingScenery(SceneObject& group, int level, WorldSetting setting, EName dressing);

// The far horizon's four sets of the driving scene (envExtraobjects 0..3: towers, woods,
// hills and flats on a ring 150 to 400 m out), each filled in when first drawn.
void fillHorizonSet(SceneObject& set, int index);

}  // namespace ts::content
