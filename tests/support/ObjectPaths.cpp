// The path rule alone, for programs that read dumps and link no scene.
#include "tests/support/SceneObjects.h"

namespace ts::test {

bool pathEndsAt(std::string_view full, std::string_view path) {
    if (path.empty() || full.size() < path.size() || full.substr(full.size() - path.size()) != path) return false;
    return full.size() == path.size() || full[full.size() - path.size() - 1] == '/';
}

}  // namespace ts::test
