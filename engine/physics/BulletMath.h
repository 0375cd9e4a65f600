#pragma once
// The one set of conversions between the engine's maths (GLM) and Bullet's.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/Math.h"

namespace ts::bullet {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
// A pose: rotation, then position.
inline btTransform toBt(Quat rotation, Vec3 position) { return btTransform(toBt(rotation), toBt(position)); }

}  // namespace ts::bullet
