// Programs with the media side linked in (tests, benchmarks, Android's single library).
#include "app/MediaSide.h"

namespace ts {

const MediaSide* mediaSide(std::string*) { return &linkedMediaSide(); }

}  // namespace ts
