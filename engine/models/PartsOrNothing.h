#pragma once
// The parts of a model's node, or none when the model cannot be used: then the log says
// why, once per model. What fill() draws; kept apart so the renderer's side of it does not
// compile with the file reader.
#include <string>
#include <vector>

#include "platform/Models.h"

namespace ts::models {

std::vector<Part> partsOrNothing(const std::string& model, const std::string& node);

}  // namespace ts::models
