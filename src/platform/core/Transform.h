#pragma once

#include "platform/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

/// Position, rotation and scale relative to the parent, and the ordered children.
class Transform final : public Component {
public:
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    Transform* parent() const { return parent_; }
    /// Re-parents; with worldPositionStays the world position, rotation and scale are kept.
    void setParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* getChild(int index) const;
    /// The child of that name, or a path "a/b/c" of names below this transform; null if none.
    Transform* find(const std::string& path) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    Transform* root();
    bool isChildOf(const Transform* ancestor) const;

    glm::vec3 position() const;
    void setPosition(glm::vec3 world);
    glm::quat rotation() const;
    void setRotation(glm::quat world);
    glm::vec3 lossyScale() const;
    /// Rotation about z in degrees, the only rotation a side-scroller needs.
    float localAngleZ() const;
    void setLocalAngleZ(float degrees);
    glm::vec3 localEulerAngles() const;  // degrees
    void setLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 eulerAngles() const;       // degrees
    void setEulerAngles(glm::vec3 degrees);

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    glm::vec3 transformPoint(glm::vec3 local) const;
    glm::vec3 inverseTransformPoint(glm::vec3 world) const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void translate(glm::vec3 worldDelta) { setPosition(position() + worldDelta); }

    GameObject& gameObject_ref() const { return *gameObject(); }

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};
