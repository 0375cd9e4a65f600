#include "tools/modelgen/Models.h"

namespace ts::modelgen {

std::vector<NamedModel> allModels() { return sceneryModels(); }

}  // namespace ts::modelgen
