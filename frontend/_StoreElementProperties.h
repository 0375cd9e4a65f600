#pragma once
// One vehicle of the store, in store order (element i is vehicle i).
#include <string>

#include "platform/SceneObject.h"

struct _StoreElementProperties {
    std::string _Name;
    float _Price = 0;
    std::string Props;                  // attribute card picture
    ts::SceneObject* _Element = nullptr;  // the model shown while this element is current
};
