/*
 * Holds the process-wide reflection tables and answers lookups in them by name or by C++ type.
 * Registrations arrive from static initialisers in other source files, so the tables live behind
 * registry(), which builds them on first use. Inheritance is resolved at lookup time by following
 * each type's base index, which lets a derived type register before its base. Assets go through
 * the same state: a loader chosen by type fills a cache of weak pointers under a lock.
 */
#include "platform/reflect/Reflect.h"

#include "platform/core/Log.h"

#include <cxxabi.h>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {
struct RegistryState {
    // A deque, because push_back leaves existing elements in place; the maps below and callers
    // keep plain pointers to them.
    std::deque<TypeInfo> types;
    std::unordered_map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::type_index, EnumNames> enums;
    std::unordered_map<std::type_index, std::vector<FieldInfo>> structs;
    struct Loader {
        std::string kind;
        AssetLoaders::LoadFn load;
    };
    std::unordered_map<std::type_index, Loader> loaders;
    std::recursive_mutex assetMutex;  // recursive: a loader may load the assets it refers to
    // Weak, so the cache does not keep an asset alive. The type is part of the key, so one path
    // can be cached separately for two asset types.
    std::map<std::pair<std::type_index, std::string>, std::weak_ptr<void>> assetCache;
};

RegistryState& registry() {
    // Function-local, so the state exists before the first registration whichever source file is
    // initialised first.
    static RegistryState s;
    return s;
}
}  // namespace

namespace {
std::string demangle(const char* mangled) {
    int status = 0;
    char* raw = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : mangled;
    // The demangler allocates with malloc, so the text is copied into name first and then released
    // with free, which accepts null.
    std::free(raw);
    return name;
}
}  // namespace

std::string demangledName(const std::type_info& t) { return demangle(t.name()); }

TypeInfo& Registry::add(TypeInfo info) {
    RegistryState& r = registry();
    auto existing = r.byName.find(info.name);
    if (existing != r.byName.end()) {
        // A second registration under one name is a programming error; keep the first.
        Log::error(cat("reflection: component type ", info.name, " registered twice"));
        return *existing->second;
    }
    r.types.push_back(std::move(info));
    TypeInfo& stored = r.types.back();
    r.byName[stored.name] = &stored;
    r.byType.emplace(stored.type, &stored);
    return stored;
}

const TypeInfo* Registry::byName(const std::string& name) {
    auto& m = registry().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

const TypeInfo* Registry::byType(std::type_index type) {
    auto& m = registry().byType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& t : registry().types) out.push_back(&t);
    return out;
}

const TypeInfo* TypeInfo::baseType() const {
    // Component marks the end of the chain. A base that was never registered also gives null, from
    // the lookup below.
    if (base == std::type_index(typeid(Component))) return nullptr;
    return Registry::byType(base);
}

const std::vector<FieldInfo>& TypeInfo::fields() const {
    // Built once and then reused, so the type and its bases must be fully registered before the
    // first call; later additions would not show. With base fields {hp} and own fields {speed} the
    // result is {hp, speed}.
    if (!allFieldsReady_) {
        allFields_.clear();
        if (const TypeInfo* b = baseType()) allFields_ = b->fields();
        allFields_.insert(allFields_.end(), ownFields.begin(), ownFields.end());
        allFieldsReady_ = true;
    }
    return allFields_;
}

std::vector<const HandlerInfo*> TypeInfo::handlers() const {
    std::vector<const HandlerInfo*> out;
    if (const TypeInfo* b = baseType()) out = b->handlers();
    // Base handlers come first, and a name registered in both base and derived appears twice;
    // handler() picks between them.
    for (auto& h : ownHandlers) out.push_back(&h);
    return out;
}

const FieldInfo* TypeInfo::field(const std::string& fieldName) const {
    // Base fields are searched first, so a name present in both resolves to the base's field,
    // unlike staticField() and handler(), which start at this type.
    for (auto& f : fields())
        if (f.name == fieldName) return &f;
    return nullptr;
}

const FieldInfo* TypeInfo::staticField(const std::string& fieldName) const {
    for (const TypeInfo* t = this; t; t = t->baseType())
        for (auto& f : t->statics)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const HandlerInfo* TypeInfo::handler(const std::string& handlerName) const {
    // The most derived definition wins, as a call through the class would.
    for (const TypeInfo* t = this; t; t = t->baseType())
        for (auto& h : t->ownHandlers)
            if (h.name == handlerName) return &h;
    return nullptr;
}

// A second registration for the same type replaces the first.
void registerEnumNames(std::type_index type, EnumNames names) { registry().enums[type] = std::move(names); }

const EnumNames* enumNames(std::type_index type) {
    auto& m = registry().enums;
    auto it = m.find(type);
    return it == m.end() ? nullptr : &it->second;
}

void registerStructFields(std::type_index type, std::vector<FieldInfo> fields) {
    registry().structs[type] = std::move(fields);
}

const std::vector<FieldInfo>* structFields(std::type_index type) {
    auto& m = registry().structs;
    auto it = m.find(type);
    return it == m.end() ? nullptr : &it->second;
}

void AssetLoaders::add(std::type_index type, std::string kindName, LoadFn load) {
    registry().loaders[type] = {std::move(kindName), std::move(load)};
}

std::shared_ptr<void> AssetLoaders::load(std::type_index type, const std::string& path) {
    RegistryState& r = registry();
    // Held while the loader runs, so two threads asking for the same asset do not both load it.
    std::lock_guard lock(r.assetMutex);
    auto key = std::make_pair(type, path);
    // An entry whose asset has died fails to lock and falls through to a fresh load.
    if (auto it = r.assetCache.find(key); it != r.assetCache.end())
        if (auto alive = it->second.lock()) return alive;
    auto loader = r.loaders.find(type);
    if (loader == r.loaders.end()) {
        Log::error(cat("assets: no loader for ", demangle(type.name()),
                       " asset \"", path, "\""));
        return nullptr;
    }
    std::shared_ptr<void> loaded = loader->second.load(path);
    // Failures are not cached, so the next request for the path tries the loader again.
    if (!loaded) {
        Log::error(cat("assets: cannot load ", loader->second.kind, " \"", path, "\""));
        return nullptr;
    }
    r.assetCache[key] = loaded;
    return loaded;
}
