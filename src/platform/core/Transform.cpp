/*
 * Keeps the parent and child links of the object tree and converts between local and world space.
 * Only the local position, rotation and scale are stored; world values are worked out by walking
 * up the parents on each call, so there is no cache to refresh after a change. Objects without a
 * parent are listed as roots by their Scene, so changes to the tree must keep children_, the
 * scene's roots and the scene's ownership in step.
 */
#include "platform/core/Transform.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <cassert>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

Transform* Transform::getChild(int index) const {
    assert(index >= 0 && index < childCount() && "child index out of range");
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Walks one level per step: "Body/Arm" looks for a child "Body", then for its child "Arm". The
// first child of a matching name is taken with no way back, so a second "Body" is not searched. A
// step without a match gives null.
Transform* Transform::find(const std::string& path) const {
    const Transform* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject()->name == step) {
                next = c;
                break;
            }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(at == this ? nullptr : at);
}

// The place among the parent's children or the scene's roots; 0 for a parentless object in no
// scene.
int Transform::siblingIndex() const {
    if (parent_) {
        auto& s = parent_->children_;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    Scene* scene = gameObject()->scene();
    if (!scene) return 0;
    auto& roots = scene->roots();
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject()) - roots.begin());
}

void Transform::setSiblingIndex(int index) {
    if (parent_) {
        auto& s = parent_->children_;
        s.erase(std::find(s.begin(), s.end(), this));
        // Clamped after the removal, when the list is one shorter: in [A, B, C], moving A to 2 or
        // to 5 gives [B, C, A].
        index = std::clamp(index, 0, static_cast<int>(s.size()));
        s.insert(s.begin() + index, this);
    } else if (Scene* scene = gameObject()->scene()) {
        scene->removeRoot(gameObject());
        // addRoot() takes a negative index as "append", so it is raised to 0 to mean the first
        // place, as it does for children.
        scene->addRoot(gameObject(), std::max(index, 0));
    }
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as a child of itself, which lets setParent() refuse itself as a parent with
// the same test.
bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    assert(!(newParent && newParent->isChildOf(this)) && "parenting an object under its own descendant");
    if (newParent && newParent->isChildOf(this)) return;

    // Read before the links change, since all three depend on the old parents.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();

    GameObject* self = gameObject();
    Scene* oldScene = self->scene();
    if (parent_) {
        auto& s = parent_->children_;
        s.erase(std::find(s.begin(), s.end(), this));
    } else if (oldScene) {
        oldScene->removeRoot(self);
    }
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        Scene* target = newParent->gameObject()->scene();
        if (target && target != oldScene && oldScene) {
            // The subtree changes owner: a child always lives in its parent's scene.
            std::vector<GameObject*> subtree;
            // The lambda receives itself as an argument in order to recurse. The subtree is listed
            // first and moved afterwards.
            auto collect = [&](auto& self_, Transform* t) -> void {
                subtree.push_back(t->gameObject());
                for (Transform* c : t->children_) self_(self_, c);
            };
            collect(collect, this);
            for (GameObject* g : subtree) target->adopt(oldScene->release(g));
        }
    } else if (oldScene) {
        oldScene->addRoot(self);
    }

    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        // Divides by the parent's scale and keeps its sign: world 3 under parent -2 gives -1.5.
        // The lower bound avoids a division by zero; a parent scale of 0 gives 0, because its sign
        // is 0.
        glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        localScale = worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) * glm::sign(parentScale);
    }
    bool parentActive = parent_ ? parent_->gameObject()->activeInHierarchy() : true;
    // Comes last, once links and scene are settled, as the new parent may change whether the
    // subtree is active.
    self->refreshActive(parentActive);
}

// Applied to a point from right to left: scale, then rotation, then translation.
glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 m = localMatrix();
    // Each parent multiplies on the left, so the outermost one is applied last.
    for (const Transform* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

glm::vec3 Transform::position() const {
    if (!parent_) return localPosition;
    return parent_->transformPoint(localPosition);
}

void Transform::setPosition(glm::vec3 world) {
    localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
    glm::quat q = localRotation;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation * q;
    return q;
}

// Takes the parent's rotation off the left: under a parent turned 90 degrees about z, a world
// angle of 120 is stored as 30.
void Transform::setRotation(glm::quat world) {
    localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

// Multiplies the scales axis by axis and ignores rotation, so it is not exact when a rotated child
// has an unevenly scaled parent.
glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale;
    return s;
}

glm::vec3 Transform::transformPoint(glm::vec3 local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

// Needs a nonzero scale on every axis up the chain, or the matrix has no inverse.
glm::vec3 Transform::inverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(world, 1.0f));
}

float Transform::localAngleZ() const { return localEulerAngles().z; }

// Replaces the whole rotation, so any tilt about x or y is lost.
void Transform::setLocalAngleZ(float degrees) {
    localRotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

namespace {
// Moves negative angles up by a full turn: -90 reads as 270.
glm::vec3 toDegrees(glm::quat q) {
    glm::vec3 e = glm::degrees(glm::eulerAngles(q));
    for (int i = 0; i < 3; ++i)
        if (e[i] < 0) e[i] += 360.0f;
    return e;
}
}  // namespace

glm::vec3 Transform::localEulerAngles() const { return toDegrees(localRotation); }
void Transform::setLocalEulerAngles(glm::vec3 degrees) { localRotation = glm::quat(glm::radians(degrees)); }
glm::vec3 Transform::eulerAngles() const { return toDegrees(rotation()); }
void Transform::setEulerAngles(glm::vec3 degrees) { setRotation(glm::quat(glm::radians(degrees))); }

// Uses rotation alone, so scale does not change the length of the direction.
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
