/*
 * Turns C++ member pointers into type-erased descriptors that can be read, written and copied at
 * run time. A REFLECT macro defines a static bool whose initialiser runs the block written after
 * it; that block fills a TypeInfo or a struct's field list through a builder. Each field points to
 * a TypeDesc, built once per C++ type by typeDesc<T>(), whose function pointers do the typed work
 * behind void*. Callers must therefore pass the owner and value types a descriptor was made for,
 * as nothing checks them at run time.
 */
#pragma once
// The registry of component types: their fields (names and order as the game declares them,
// statics too) and their handlers (public operations taking nothing or one int). It serves
// data-file loading, cloning, the scenario runner and debug dumps.
//
//   REFLECT_COMPONENT(PatrollingEnemy) {
//       t.field("patrol", &PatrollingEnemy::patrol);
//       t.field("moveSpeed", &PatrollingEnemy::moveSpeed);
//       t.staticField("Instance", &PatrollingEnemy::Instance);
//       t.handler("flip", &PatrollingEnemy::flip);
//   }
//
// A component that extends another registered one names its base:
//   REFLECT_COMPONENT_BASE(SmallEnemy, EnemyBase) { ... }

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

// Decides which of the optional function pointers in TypeDesc are set. Struct is also the fallback
// for a type that makeTypeDesc has no branch for.
enum class Kind { Bool, Int, Int64, Float, Double, String, Enum, Vec2, Vec3, Vec4, Quat, Color,
                  ObjectRef, ComponentRef, Asset, Array, Struct };

struct FieldInfo;

/// How a value of one C++ type is read, written, copied and walked, without knowing the type.
struct TypeDesc {
    Kind kind;
    std::string name;            // C++-ish spelling for messages: "int", "vector<Ref<GameObject>>"
    // The key under which enumNames() and structFields() hold the details that are not stored
    // here.
    std::type_index type;
    void* (*create)() = nullptr;
    // Frees what create returned; both must come from the same TypeDesc, since the pointer is
    // deleted as that exact type.
    void (*destroy)(void*) = nullptr;
    // Assigns rather than constructs, so dst must already point to a live value of this type.
    void (*copy)(void* dst, const void* src) = nullptr;

    // Enum: the value as an int.
    int (*getEnum)(const void*) = nullptr;
    // The number is cast without a check against the registered names, so the caller has to
    // validate it.
    void (*setEnum)(void*, int) = nullptr;
    // Array (std::vector<T>)
    const TypeDesc* (*element)() = nullptr;
    size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, size_t) = nullptr;
    // The index is not checked, and the pointer is good only until the vector is resized.
    void* (*at)(void*, size_t) = nullptr;
    // ComponentRef: does an object satisfy the target type, and which component of a game object.
    bool (*accepts)(const Object*) = nullptr;
    // Finds the component of the target type through getComponent, for data that names a game
    // object where a component is wanted.
    Component* (*pick)(const GameObject*) = nullptr;
    // Asset<T>
    const std::string& (*assetPath)(const void*) = nullptr;
    // Stores the path even when loading fails. Returns false only for a non-empty path that could
    // not be loaded; an empty path clears the reference and counts as success.
    bool (*setAsset)(void*, const std::string& path) = nullptr;
};

/// A reference to an asset (sprite, clip, font, sound) by its path under assets/.
template <class T>
struct Asset {
    std::string path;
    // Shared ownership is what keeps the asset loaded, since the cache holds it weakly. Null with
    // a non-empty path means the load failed.
    std::shared_ptr<T> ptr;

    T* get() const { return ptr.get(); }
    T* operator->() const { return ptr.get(); }
    explicit operator bool() const { return ptr != nullptr; }
    // Compares paths alone, so a reference that failed to load equals a loaded one with the same
    // path.
    bool operator==(const Asset& o) const { return path == o.path; }
};

/// Loaders for asset types, added by the modules that own them (render: sprites, audio: sounds).
class AssetLoaders {
public:
    using LoadFn = std::function<std::shared_ptr<void>(const std::string& path)>;
    static void add(std::type_index type, std::string kindName, LoadFn load);
    template <class T>
    static void add(std::string kindName, std::function<std::shared_ptr<T>(const std::string&)> load) {
        // Converting to shared_ptr<void> keeps the original deleter, so the asset is still
        // destroyed as a T.
        add(typeid(T), std::move(kindName), [load](const std::string& p) { return std::shared_ptr<void>(load(p)); });
    }
    /// Loads through the registered loader; null (and an error line) if there is none or it fails.
    static std::shared_ptr<void> load(std::type_index type, const std::string& path);
    template <class T>
    static Asset<T> get(const std::string& path) {
        // The cast back to T holds because the loader was looked up under typeid(T), the key the
        // typed add() stored it under. On failure the result keeps the path with a null ptr.
        return {path, std::static_pointer_cast<T>(load(typeid(T), path))};
    }
};

/// Enum names, for data files and the scenario runner: registerEnum<GameState>({{"Playing", 0}, ...}).
using EnumNames = std::vector<std::pair<std::string, int>>;
void registerEnumNames(std::type_index type, EnumNames names);
// Null when the enum was never registered. The pointer leads into the registry's own table, so it
// must not be freed.
const EnumNames* enumNames(std::type_index type);
template <class E>
bool registerEnum(EnumNames names) {
    registerEnumNames(typeid(E), std::move(names));
    // The constant result exists so that a static variable can be initialised by the call, which
    // is how the macro gets it to run.
    return true;
}

/// One reflected field: a member (address), a static (staticAddress) or a property (get/set).
struct FieldInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    // For a component field, owner must be a Component* turned into void*, not a pointer to the
    // derived class; for a struct field it is a pointer to the struct itself. Empty for statics
    // and properties.
    std::function<void*(void* owner)> address;        // members
    void* staticAddress = nullptr;                    // statics
    // Writes by assignment, so out must point to a live value of the field's type. A property has
    // no address, so code that walks fields must test isProperty() before calling address.
    std::function<void(const void* owner, void* out)> get;  // properties
    std::function<void(void* owner, const void* in)> set;
    bool isStatic() const { return staticAddress != nullptr; }
    bool isProperty() const { return bool(get); }
};

/// Plain structs used as field values register their members: registerStruct<App>(...).
void registerStructFields(std::type_index type, std::vector<FieldInfo> fields);
// Null when the struct was not registered.
const std::vector<FieldInfo>* structFields(std::type_index type);

struct HandlerInfo {
    std::string name;
    // When false, the int passed to call is ignored.
    bool takesInt = false;
    // The component must really be of the type that registered the handler or derive from it; the
    // cast inside is unchecked.
    std::function<void(Component&, int)> call;
};

/// A registered component type.
struct TypeInfo {
    TypeInfo(std::string typeName, std::type_index t, std::type_index b) : name(std::move(typeName)), type(t), base(b) {}
    std::string name;
    std::type_index type;
    // Kept as an index and not a pointer, since the base may not be registered yet when this type
    // is.
    std::type_index base;  // typeid(Component) when it has no registered base
    std::function<std::unique_ptr<Component>()> create;  // null for abstract types
    std::vector<FieldInfo> ownFields;
    // Kept apart from ownFields, so fields() does not list them; staticField() finds them.
    std::vector<FieldInfo> statics;
    std::vector<HandlerInfo> ownHandlers;

    /// Fields of the base types first, then this type's, in declared order.
    const std::vector<FieldInfo>& fields() const;
    std::vector<const HandlerInfo*> handlers() const;
    const FieldInfo* field(const std::string& fieldName) const;
    const FieldInfo* staticField(const std::string& fieldName) const;
    const HandlerInfo* handler(const std::string& handlerName) const;
    const TypeInfo* baseType() const;

    // Cache for fields(), mutable because that const method fills it on first use. It holds
    // copies, so changing ownFields afterwards has no effect on it.
    mutable std::vector<FieldInfo> allFields_;
    mutable bool allFieldsReady_ = false;
};

class Registry {
public:
    static TypeInfo& add(TypeInfo info);
    static const TypeInfo* byName(const std::string& name);
    static const TypeInfo* byType(std::type_index type);
    // Null when T has no registration of its own, even if one of its bases has.
    template <class T>
    static const TypeInfo* of() {
        return byType(typeid(T));
    }
    static std::vector<const TypeInfo*> all();
};

// ---- type descriptions -------------------------------------------------------------------

template <class T>
struct IsVector : std::false_type {};
// This trait and the two below recognise a wrapper template and expose its inner type, which
// makeTypeDesc needs for choosing a branch and describing the contents.
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<Asset<T>> : std::true_type {
    using Target = T;
};

std::string demangledName(const std::type_info& t);

// Declared ahead of its definition because makeTypeDesc calls it for vector elements, while it
// calls makeTypeDesc in turn.
template <class T>
const TypeDesc& typeDesc();

// The if constexpr chain compiles just the branch that fits T, so T's own operations are used only
// where they exist. T must be default-constructible and copy-assignable for the lambdas set up
// first.
template <class T>
TypeDesc makeTypeDesc() {
    // Starts out as a Struct with its demangled name; a matching branch then overrides the kind.
    // An unsigned int matches none, for example, and stays a Struct.
    TypeDesc d{Kind::Struct, demangledName(typeid(T)), typeid(T)};
    d.create = []() -> void* { return new T(); };
    d.destroy = [](void* p) { delete static_cast<T*>(p); };
    d.copy = [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); };
    if constexpr (std::is_same_v<T, bool>) d.kind = Kind::Bool, d.name = "bool";
    else if constexpr (std::is_same_v<T, int>) d.kind = Kind::Int, d.name = "int";
    else if constexpr (std::is_same_v<T, long long> || std::is_same_v<T, long>) d.kind = Kind::Int64, d.name = "int64";
    else if constexpr (std::is_same_v<T, float>) d.kind = Kind::Float, d.name = "float";
    else if constexpr (std::is_same_v<T, double>) d.kind = Kind::Double, d.name = "double";
    else if constexpr (std::is_same_v<T, std::string>) d.kind = Kind::String, d.name = "string";
    else if constexpr (std::is_same_v<T, glm::vec2>) d.kind = Kind::Vec2, d.name = "vec2";
    else if constexpr (std::is_same_v<T, glm::vec3>) d.kind = Kind::Vec3, d.name = "vec3";
    else if constexpr (std::is_same_v<T, glm::vec4>) d.kind = Kind::Vec4, d.name = "vec4";
    else if constexpr (std::is_same_v<T, glm::quat>) d.kind = Kind::Quat, d.name = "quat";
    else if constexpr (std::is_same_v<T, Color>) d.kind = Kind::Color, d.name = "Color";
    else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) <= sizeof(int), "reflected enums fit in an int");
        d.kind = Kind::Enum;
        d.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); };
        d.setEnum = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        d.kind = Kind::Array;
        d.element = []() -> const TypeDesc* { return &typeDesc<E>(); };
        // Nested types spell themselves out from the inside: vector<vector<int>> takes "int", then
        // "vector<int>", then "vector<vector<int>>".
        d.name = "vector<" + typeDesc<E>().name + ">";
        d.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        d.resize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
        // Needs elements with a real address, which rules out vector<bool>, whose operator[]
        // returns a temporary proxy.
        d.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        if constexpr (std::is_same_v<Target, GameObject>) {
            d.kind = Kind::ObjectRef;
            d.name = "Ref<GameObject>";
            // A null object is not accepted, because dynamic_cast of null gives null.
            d.accepts = [](const Object* o) { return dynamic_cast<const GameObject*>(o) != nullptr; };
        } else {
            d.kind = Kind::ComponentRef;
            d.name = "Ref<" + demangledName(typeid(Target)) + ">";
            d.accepts = [](const Object* o) { return dynamic_cast<const Target*>(o) != nullptr; };
            // The lambda's result converts from Target* to Component*, so a Ref target other than
            // GameObject has to derive from Component.
            d.pick = [](const GameObject* g) -> Component* { return g->getComponent<Target>(); };
        }
    } else if constexpr (IsAsset<T>::value) {
        using Target = typename IsAsset<T>::Target;
        d.kind = Kind::Asset;
        d.name = "Asset<" + demangledName(typeid(Target)) + ">";
        d.assetPath = [](const void* p) -> const std::string& { return static_cast<const T*>(p)->path; };
        d.setAsset = [](void* p, const std::string& path) {
            auto* a = static_cast<T*>(p);
            a->path = path;
            // The loader is skipped for an empty path, so clearing a reference logs no error.
            a->ptr = path.empty() ? nullptr : std::static_pointer_cast<Target>(AssetLoaders::load(typeid(Target), path));
            return path.empty() || a->ptr != nullptr;
        };
    }
    return d;
}

template <class T>
const TypeDesc& typeDesc() {
    // One instance per type, built on first use and never moved, so FieldInfo can hold a plain
    // pointer to it.
    static const TypeDesc desc = makeTypeDesc<T>();
    return desc;
}

// ---- registration ------------------------------------------------------------------------

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Owner is deduced apart from C because a member inherited from a base has the type F Base::*,
    // even when written as &Derived::member. The constraint still rejects members of unrelated
    // classes.
    template <class Owner, class F>
        requires std::is_base_of_v<Owner, C>
    TypeBuilder& field(const char* name, F Owner::*member) {
        FieldInfo f;
        f.name = name;
        f.type = &typeDesc<F>();
        // Cast in two steps: the void* came from a Component*, and only the cast from Component*
        // to C* can adjust the address if Component is not at the start of C.
        f.address = [member](void* owner) -> void* { return &(static_cast<C*>(static_cast<Component*>(owner))->*member); };
        info_.ownFields.push_back(std::move(f));
        return *this;
    }
    template <class F>
    TypeBuilder& staticField(const char* name, F* address) {
        FieldInfo f;
        f.name = name;
        f.type = &typeDesc<F>();
        f.staticAddress = address;
        info_.statics.push_back(std::move(f));
        return *this;
    }
    /// A computed value: getter and setter run on the component.
    template <class F>
    TypeBuilder& property(const char* name, std::function<F(const C&)> getter, std::function<void(C&, const F&)> setter) {
        FieldInfo f;
        f.name = name;
        f.type = &typeDesc<F>();
        f.get = [getter](const void* owner, void* out) {
            *static_cast<F*>(out) = getter(*static_cast<const C*>(static_cast<const Component*>(owner)));
        };
        f.set = [setter](void* owner, const void* in) {
            setter(*static_cast<C*>(static_cast<Component*>(owner)), *static_cast<const F*>(in));
        };
        // Goes into the same list as member fields, so a property keeps its declared place among
        // them.
        info_.ownFields.push_back(std::move(f));
        return *this;
    }
    // Takes non-const methods without arguments; the return value, whatever its type, is dropped.
    template <class Owner, class R>
        requires std::is_base_of_v<Owner, C>
    TypeBuilder& handler(const char* name, R (Owner::*method)()) {
        info_.ownHandlers.push_back({name, false, [method](Component& c, int) { (static_cast<C&>(c).*method)(); }});
        return *this;
    }
    template <class Owner, class R>
        requires std::is_base_of_v<Owner, C>
    TypeBuilder& handler(const char* name, R (Owner::*method)(int)) {
        info_.ownHandlers.push_back({name, true, [method](Component& c, int v) { (static_cast<C&>(c).*method)(v); }});
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class C, class Base = Component>
bool registerComponent(const char* name, void (*describe)(TypeBuilder<C>&)) {
    TypeInfo info{name, typeid(C), typeid(Base)};
    // An abstract type leaves create empty, so test it before calling. A concrete type needs a
    // default constructor that is reachable from here.
    if constexpr (!std::is_abstract_v<C>) info.create = [] { return std::unique_ptr<Component>(new C()); };
    // Added before it is described: the builder must write into the registry's own record, as info
    // has been moved from by then.
    TypeInfo& stored = Registry::add(std::move(info));
    TypeBuilder<C> builder(stored);
    describe(builder);
    return true;
}

template <class S>
class StructBuilder {
public:
    template <class F>
    StructBuilder& field(const char* name, F S::*member) {
        FieldInfo f;
        f.name = name;
        f.type = &typeDesc<F>();
        // A single cast is enough here, since the owner of a struct field is passed as a plain S*.
        f.address = [member](void* owner) -> void* { return &(static_cast<S*>(owner)->*member); };
        fields.push_back(std::move(f));
        return *this;
    }
    // Public so that registerStruct can move the finished list into the registry.
    std::vector<FieldInfo> fields;
};

template <class S>
bool registerStruct(void (*describe)(StructBuilder<S>&)) {
    StructBuilder<S> b;
    describe(b);
    // Stored under the struct's type alone, so lookups go by type and no name is recorded.
    registerStructFields(typeid(S), std::move(b.fields));
    return true;
}

// The extra level lets macro arguments expand before ## pastes them: CANOPY_CAT(reflect_,
// Rigidbody) gives reflect_Rigidbody.
#define CANOPY_CAT2(a, b) a##b
#define CANOPY_CAT(a, b) CANOPY_CAT2(a, b)

// Ends in a function header, so the braces written after the macro become its body. The prototype
// comes first because the initialiser takes the function's address before that body appears. Type
// is pasted into identifiers and stored as the registered name, so it must be a bare class name
// without a namespace prefix.
#define REFLECT_COMPONENT_BASE(Type, Base)                                                              \
    static void CANOPY_CAT(reflect_, Type)(TypeBuilder<Type> & t);                                      \
    [[maybe_unused]] static const bool CANOPY_CAT(registered_, Type) =                                  \
        registerComponent<Type, Base>(#Type, &CANOPY_CAT(reflect_, Type));                             \
    static void CANOPY_CAT(reflect_, Type)([[maybe_unused]] TypeBuilder<Type> & t)

#define REFLECT_COMPONENT(Type) REFLECT_COMPONENT_BASE(Type, Component)

// Same shape as the component macro, with a StructBuilder as t and no base: inherited members are
// not picked up from another registration.
#define REFLECT_STRUCT(Type)                                                                            \
    static void CANOPY_CAT(reflectStruct_, Type)(StructBuilder<Type> & t);                              \
    [[maybe_unused]] static const bool CANOPY_CAT(registeredStruct_, Type) =                            \
        registerStruct<Type>(&CANOPY_CAT(reflectStruct_, Type));                                        \
    static void CANOPY_CAT(reflectStruct_, Type)([[maybe_unused]] StructBuilder<Type> & t)

// Variadic because braces do not hide commas from the preprocessor: {{"Force", 0}, {"Impulse", 1}}
// arrives as several arguments, and __VA_ARGS__ joins them again. It takes no body, so the use
// ends with a semicolon.
#define REFLECT_ENUM(Type, ...)                                                                         \
    [[maybe_unused]] static const bool CANOPY_CAT(registeredEnum_, Type) = registerEnum<Type>(__VA_ARGS__)
