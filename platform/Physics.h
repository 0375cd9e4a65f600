#pragma once
// Rigid bodies and colliders (Bullet underneath). A collider belongs to the nearest
// body on its object or above it; a collider with no body above it is static and
// follows its transform. Bodies and colliders exist in the physics world only while
// their object is active in the hierarchy.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

namespace ts {

class PhysicsWorld;

class Rigidbody : public Component {
public:
    float mass() const { return mass_; }
    void setMass(float m);
    bool kinematic() const { return kinematic_; }
    void setKinematic(bool on);
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 v);
    void addForce(Vec3 force);  // world space, newtons, applied at the next step
    Vec3 centerOfMassOffset{0, 0, 0};
    float linearDamping = 0.05f, angularDamping = 0.1f;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    struct Impl;
    Impl* impl() const { return impl_.get(); }
    Rigidbody();
    ~Rigidbody() override;

private:
    float mass_ = 1;
    bool kinematic_ = false;
    bool inWorld_ = false;  // in the physics world's books: read without its record
    Vec3 velocity_{0.0f}, angular_{0.0f};  // kept while the body is out of the world
    std::unique_ptr<Impl> impl_;
    friend class PhysicsWorld;
};

class Collider : public Component {
public:
    using IsCollider = void;  // see Component::kColliderKind
    bool trigger() const { return trigger_; }
    void setTrigger(bool on);
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    // The body this collider belongs to (nearest on the object or above), or nullptr.
    Rigidbody* attachedBody() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    struct Impl;
    Impl* impl() const { return impl_.get(); }
    Collider();
    ~Collider() override;

protected:
    void shapeChanged();
    bool trigger_ = false;
    bool inWorld_ = false;  // in the physics world's books: read without its record
    Vec3 center_{0.0f};
    std::unique_ptr<Impl> impl_;
    friend class PhysicsWorld;
};

class BoxCollider : public Collider {
public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);
    // Added at run time to an object with a mesh: sized to the mesh bounds.
    void wake() override;
    bool sizeSet = false;
private:
    Vec3 size_{1.0f};
};

class MeshCollider : public Collider {
public:
    MeshRef mesh;         // nullptr: the object's MeshRenderer mesh
    bool convex = false;  // concave meshes only for static colliders
};

namespace Physics {
struct RayHit {
    SceneObject* object = nullptr;
    Vec3 point{0.0f}, normal{0.0f};
    float distance = 0;
};
// Closest solid collider hit along the ray, within maxDistance, on the layers in
// layerMask (bit n: layer n). Triggers are never hit.
std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask = ~0u);
// The first static collider (one that neither has a body nor moves: course walls,
// scenery) that a sphere of `radius` meets moving from `origin` along `direction`, within maxDistance.
// `distance` is how far the sphere's centre gets; triggers and bodies are never hit.
std::optional<RayHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                 uint32_t layerMask = ~0u);
Vec3 gravity();

// Sphere casts made again and again about one place, as a chase camera's each frame.
// The static solid boxes around it are kept from one look at the broadphase and met by
// an exact sweep; the list is made again when a cast leaves the region it covers or a
// static collider joins, leaves or moves. Answers as sphereCast, except that a box's
// edges are sharp where Bullet's sweep rounds them by the box's margin (so a hit comes
// no later). Where another static shape is near, or the sphere starts touching a box,
// sphereCast answers.
class StaticSweeper {
public:
    std::optional<RayHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                     uint32_t layerMask = ~0u);

    struct Box {
        Vec3 axis[3];  // the box's own x, y and z in the world
        Vec3 center{0.0f}, half{0.0f};
        Vec3 lo{0.0f}, hi{0.0f};  // world bounds
        SceneObject* object = nullptr;
    };

private:
    std::vector<Box> boxes_;
    const PhysicsWorld* world_ = nullptr;
    uint64_t revision_ = 0;  // the world's static revision the list was made at
    Vec3 centre_{0.0f};      // the region: a ball about the origin of the cast that made it
    float reach_ = -1;
    bool otherNear_ = false;
};
}  // namespace Physics

}  // namespace ts
