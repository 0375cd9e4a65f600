#pragma once
// The observable state of a run as JSON (docs/dump.md).
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace ts {

class Runtime;
class SceneObject;

using Json = nlohmann::ordered_json;

Json dumpState(Runtime& rt);
// dumpState as the script's dump command writes it: indented by two spaces, a newline at
// the end, and saved strings whose bytes are not UTF-8 with U+FFFD in their place.
std::string dumpText(Runtime& rt);

// Later parts of the program add their own keys (vehicle, camera, ...) and
// fields on object entries.
void addDumpSection(std::function<void(Runtime&, Json&)> section);
void addObjectFields(std::function<void(SceneObject&, Json&)> fields);

}  // namespace ts
