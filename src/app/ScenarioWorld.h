#pragma once
// What scenario references name in a running game: objects by path, fields by reference, and
// reading, comparing and writing their values through the reflection registry.

#include "ScenarioParse.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Engine;
class GameObject;
class Object;
class Component;
struct TypeDesc;
struct HandlerInfo;

namespace scenario {

/// A place holding one value: a field, a static, an element or a member of one.
struct Slot {
    const TypeDesc* type = nullptr;
    void* address = nullptr;
    std::shared_ptr<void> holder;    // a property's value, read through its getter
    std::function<void()> writeBack; // stores `holder` back through the property's setter
    bool readOnly = false;           // an array's size
};

enum class Outcome { Holds, DoesNotHold, Error };

/// Resolves names against the loaded scenes of one engine: the active scene, then the persistent
/// one. Inactive objects are found too; templates never are.
class World {
public:
    explicit World(Engine& engine) : engine_(engine) {}

    /// The object at a path. Null with `error`; `missing` tells a well-formed path that finds nothing.
    GameObject* findObject(std::string_view path, std::string& error, bool* missing = nullptr) const;
    /// The object or component that a PATH, or a field reference holding a handle, names.
    /// A reference holding none gives null with `missing` set.
    Object* findTarget(std::string_view pathOrReference, std::string& error, bool* missing = nullptr) const;
    /// Like findTarget, but a component stands for its object.
    GameObject* findGameObject(std::string_view pathOrReference, std::string& error,
                               bool* missing = nullptr) const;

    /// The place a field reference names.
    bool findField(std::string_view reference, Slot& out, std::string& error) const;
    /// The component and handler of PATH:Component.handler.
    bool findHandler(std::string_view reference, Component*& component, const HandlerInfo*& handler,
                     std::string& error) const;

    /// The value at a slot as the runner prints it: 3, 0.5, true, "text", InMap (2), /Player, none.
    std::string describe(const Slot& slot) const;
    /// Compares the slot's value with a scenario value; Error when the value cannot be compared.
    Outcome compare(const Slot& slot, CompareOp op, const Word& expected, std::string& error) const;
    /// Writes a scenario value into the slot.
    bool assign(Slot& slot, const Word& value, std::string& error) const;

    /// "/Root/Child" of an object, as a path finds it.
    static std::string pathOf(const GameObject& object);

    /// The first component on the object, or else on its first descendant (depth-first, inactive
    /// ones included), whose registered type has a string field named `text`: a label.
    static bool findLabelText(const GameObject& object, std::string& text);

private:
    Component* findComponent(const GameObject& object, const std::string& typeName, std::string& error) const;
    Engine& engine_;
};

} // namespace scenario
