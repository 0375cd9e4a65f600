#pragma once
// Puts a `testing` component on an object, for code that cannot name the class
// (GoogleTest owns the global name `testing`).
#include "platform/Component.h"

ts::Component& addTesting(ts::SceneObject& obj);
