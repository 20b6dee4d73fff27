/*
 * Turns the text of a scenario (object paths, field references, handler references and values)
 * into live objects and memory, then reads, compares or writes what was named. findField resolves
 * a reference to a Slot, a type plus an address, and describe, compare and assign work on that
 * Slot according to its kind. The lookups call one another in a circle: findField needs
 * findGameObject for its owner, which goes through findTarget, which calls findField again when
 * the text looks like a field reference. That is how a reference can pass through a handle held in
 * a field. Failure is a null, false or Outcome::Error result with the reason in `error`.
 */
#include "ScenarioWorld.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/ValueKinds.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

namespace scenario {

namespace {

// A Ref<T> is a bare ObjectId whatever T is, so one reader serves every handle field.
static_assert(std::is_standard_layout_v<Ref<GameObject>> && sizeof(Ref<GameObject>) == sizeof(ObjectId));

constexpr double tolerance = 1e-4; // decimals compare equal within this

bool isHandle(Kind k) {
    return k == Kind::ObjectRef || k == Kind::ComponentRef;
}

// A count of 0 marks a kind without vector-like members; findField relies on that to go on to its
// struct handling.
int componentCount(Kind k) {
    return kindRow(k).members;
}

// The float members of vector-like values, in the order their literals list them.
float* vectorComponent(Kind k, void* address, int i) {
    return kindRow(k).member(address, i);
}

// The position in memberNames doubles as the index given to member(), so both must keep the same
// order. The loop stops at the kind's member count, and a name longer than one character gives -1.
int memberIndex(Kind k, const std::string& name) {
    const char* names = kindRow(k).memberNames;
    for (int i = 0; i < componentCount(k); ++i)
        if (name.size() == 1 && name[0] == names[i]) return i;
    return -1;
}

// The tolerance widens equality and narrows strict order by the same amount, so a value close to
// `b` counts as equal and as neither less nor greater. With b = 1, a = 0.99995 is Equal, and Less
// fails because 0.99995 is not below 0.9999. `exact` drops the tolerance for values that are whole
// numbers.
bool compareNumbers(double a, CompareOp op, double b, bool exact) {
    double eps = exact ? 0 : tolerance;
    switch (op) {
    case CompareOp::Equal:
        return std::fabs(a - b) <= eps;
    case CompareOp::NotEqual:
        return std::fabs(a - b) > eps;
    case CompareOp::Less:
        return a < b - eps;
    case CompareOp::LessEqual:
        return a <= b + eps;
    case CompareOp::Greater:
        return a > b + eps;
    case CompareOp::GreaterEqual:
        return a >= b - eps;
    }
    return false;
}

// Kinds with no order, such as bools, strings, vectors and handles, accept just these two
// operators; compare turns the rest into an error.
bool isEquality(CompareOp op) {
    return op == CompareOp::Equal || op == CompareOp::NotEqual;
}

// Used by compare for Float and Double; integers go through readInteger instead so that they keep
// their full range.
double readDecimal(const TypeDesc& t, const void* a) {
    return kindRow(t.kind).toNumber(a);
}

// Numbers in "1 2", "1, 2" or "(1, 2)".
bool parseNumberList(const std::string& text, std::vector<double>& out) {
    // Separators and parentheses are interchangeable and may repeat, so "1,,2" also gives two
    // numbers. Empty text succeeds with an empty list, which is why callers must check the count
    // themselves.
    out.clear();
    std::string token;
    // Ends the current token. An empty token is no error, because neighbouring separators such as
    // the comma and space in "(1, 2)" call this twice in a row.
    auto flush = [&]() {
        if (token.empty()) return true;
        double v;
        if (!parseNumber(token, v)) return false;
        out.push_back(v);
        token.clear();
        return true;
    };
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\t' || c == '(' || c == ')') {
            if (!flush()) return false;
        } else
            token += c;
    }
    // In "1 2" no separator follows the 2, so without this last flush the final number would be
    // lost.
    return flush();
}

// When several names share a value, the first one listed is returned. An empty result means the
// value has no name, and describe then prints the bare number.
std::string enumName(const TypeDesc& t, int value) {
    if (const EnumNames* names = enumNames(t.type))
        for (auto& [name, v] : *names)
            if (v == value) return name;
    return "";
}

// An unquoted integer is taken as the value itself, whether or not a name exists for it. A quoted
// word is looked up as a name even if it looks like a number. The error lists the known names so
// that a misspelling can be corrected from the message.
bool parseEnum(const TypeDesc& t, const Word& w, int& out, std::string& error) {
    long long n;
    if (!w.quoted && parseInt(w.text, n)) {
        out = static_cast<int>(n);
        return true;
    }
    const EnumNames* names = enumNames(t.type);
    if (names)
        for (auto& [name, v] : *names)
            if (name == w.text) {
                out = v;
                return true;
            }
    std::string known;
    if (names)
        for (auto& [name, v] : *names)
            known += (known.empty() ? "" : ", ") + name;
    error = cat(printQuoted(w.text), " is not a value of ", t.name,
                known.empty() ? " (it has no named values)" : " (values: " + known + ")");
    return false;
}

// Components without a registered type appear under their C++ type name, so the message still
// accounts for them although findComponent cannot match them.
std::string typeList(const GameObject& g) {
    std::string out;
    for (auto& c : g.components()) {
        out += out.empty() ? "" : ", ";
        out += c->type() ? c->type()->name : demangledName(typeid(*c));
    }
    return out;
}

std::string fieldList(const TypeInfo& t) {
    std::string out;
    for (auto& f : t.fields())
        out += (out.empty() ? "" : ", ") + f.name;
    // Statics are kept in each type's own list, so the loop climbs the base types to include
    // inherited ones.
    for (const TypeInfo* s = &t; s; s = s->baseType())
        for (auto& f : s->statics)
            out += (out.empty() ? "static " : ", static ") + f.name;
    return out.empty() ? "none" : out;
}

// A null `t`, as an unregistered component has, skips the loop and gives false, so callers may
// pass type() unchecked.
bool typeIsOrDerives(const TypeInfo* t, const TypeInfo* wanted) {
    for (; t; t = t->baseType())
        if (t == wanted) return true;
    return false;
}

// First object at or under `from` (including `from` when step == 0 matches it) along the steps.
GameObject* follow(GameObject* from, const std::vector<PathStep>& steps, size_t i) {
    // With no steps left, the object reached so far is the answer.
    if (i == steps.size()) return from;
    const PathStep& step = steps[i];
    Transform& t = from->transform();
    // A step with an index of 0 or more picks a child by position; a negative index means the step
    // is a name.
    if (step.index >= 0) {
        if (step.index >= t.childCount()) return nullptr;
        return follow(t.getChild(step.index)->gameObject(), steps, i + 1);
    }
    // Siblings may share a name, so a match that leads nowhere is not final. For /Panel/Row/Icon,
    // if the first Row has no Icon, the recursive call returns null and the loop tries the next
    // Row.
    for (int c = 0; c < t.childCount(); ++c) {
        GameObject* child = t.getChild(c)->gameObject();
        if (child->name != step.name) continue;
        if (GameObject* found = follow(child, steps, i + 1)) return found;
    }
    return nullptr;
}

// Tries `g` as the first step before looking at its children, so the result is the first match in
// depth-first order, a parent ahead of its descendants. An object with the right name whose
// remaining steps fail does not end the search.
GameObject* searchAnywhere(GameObject* g, const std::vector<PathStep>& steps) {
    if (g->name == steps.front().name)
        if (GameObject* found = follow(g, steps, 1)) return found;
    Transform& t = g->transform();
    for (int c = 0; c < t.childCount(); ++c)
        if (GameObject* found = searchAnywhere(t.getChild(c)->gameObject(), steps)) return found;
    return nullptr;
}

} // namespace

// `missing` separates a well-formed path with nothing at it from a malformed one. It becomes true
// just in the first case, so a caller can treat absence as an answer and bad syntax as an error.
GameObject* World::findObject(std::string_view path, std::string& error, bool* missing) const {
    if (missing) *missing = false;
    ObjectPath parsed;
    if (!parseObjectPath(path, parsed, error)) {
        error = cat("bad path \"", path, "\": ", error);
        return nullptr;
    }
    // The roots of the loaded scenes form one list in scene order, and a leading index counts
    // through all of it. With two roots in the first scene, index 2 is the first root of the
    // second scene.
    std::vector<GameObject*> roots;
    for (Scene* s : engine_.loadedScenes())
        roots.insert(roots.end(), s->roots().begin(), s->roots().end());

    GameObject* found = nullptr;
    if (parsed.anywhere) {
        for (GameObject* r : roots)
            if ((found = searchAnywhere(r, parsed.steps))) break;
    } else {
        const PathStep& first = parsed.steps.front();
        if (first.index >= 0) {
            if (first.index < static_cast<int>(roots.size()))
                found = follow(roots[size_t(first.index)], parsed.steps, 1);
        } else {
            // Roots with the same name are tried in turn until one holds the rest of the path, as
            // follow does for children.
            for (GameObject* r : roots)
                if (r->name == first.name && (found = follow(r, parsed.steps, 1))) break;
        }
    }
    if (!found) {
        error = cat("no object at ", path);
        if (missing) *missing = true;
    }
    return found;
}

// Text that looks like a field reference must name a handle, and the result is the object or
// component it points to; other text is an object path. `missing` is also set when the handle
// points at nothing. It stays false when the reference itself fails to resolve, even if the cause
// is an absent object.
Object* World::findTarget(std::string_view text, std::string& error, bool* missing) const {
    if (missing) *missing = false;
    if (!looksLikeFieldReference(text)) return findObject(text, error, missing);
    Slot slot;
    if (!findField(text, slot, error)) {
        // An object whose name holds a colon is still reachable by its path.
        std::string pathError;
        // The second attempt keeps its message in pathError, so when both fail the caller sees why
        // the field reference failed.
        if (!text.empty() && text[0] == '/')
            if (GameObject* g = findObject(text, pathError)) return g;
        return nullptr;
    }
    if (!isHandle(slot.type->kind)) {
        error = cat(text, " holds a ", slot.type->name, ", not a handle to an object or component");
        return nullptr;
    }
    Object* target = ObjectTable::find(*static_cast<const ObjectId*>(slot.address));
    if (!target) {
        error = cat(text, " is none");
        if (missing) *missing = true;
    }
    return target;
}

// A component stands for the object it sits on. When findTarget returns null the cast fails and
// null is passed on; a non-null target that is no component is taken to be a GameObject, the other
// kind a handle can name.
GameObject* World::findGameObject(std::string_view text, std::string& error, bool* missing) const {
    Object* target = findTarget(text, error, missing);
    if (auto* c = dynamic_cast<Component*>(target)) return c->gameObject();
    return static_cast<GameObject*>(target);
}

Component* World::findComponent(const GameObject& g, const std::string& typeName, std::string& error) const {
    const TypeInfo* wanted = Registry::byName(typeName);
    if (!wanted) {
        error = cat("no component type ", typeName, " is registered");
        return nullptr;
    }
    // Components are tried in the object's own order, and a base type name matches derived
    // components, so the first fit wins when several qualify.
    for (auto& c : g.components())
        if (typeIsOrDerives(c->type(), wanted)) return c.get();
    error = cat(pathOf(g), " has no ", typeName, " (it has ", typeList(g), ")");
    return nullptr;
}

// Resolves in two stages: first the field, giving a starting type and address, then each member
// step, which moves both inward. `out` may be partly filled when this returns false, so it must be
// used only on success.
bool World::findField(std::string_view reference, Slot& out, std::string& error) const {
    // Clears what an earlier use of the slot left behind; a stale writeBack or readOnly would
    // otherwise act on the new field.
    out = {};
    FieldPath ref;
    if (!parseFieldPath(reference, ref, error)) {
        error = cat("bad field reference \"", reference, "\": ", error);
        return false;
    }
    const FieldInfo* field = nullptr;
    Component* owner = nullptr;
    if (ref.isStatic) {
        const TypeInfo* type = Registry::byName(ref.component);
        if (!type) {
            error = cat("no component type ", ref.component, " is registered");
            return false;
        }
        field = type->staticField(ref.field);
        if (!field) {
            error =
                cat(ref.component, " has no static field ", ref.field, " (fields: ", fieldList(*type), ")");
            return false;
        }
    } else {
        GameObject* g = findGameObject(ref.owner, error);
        if (!g) return false;
        owner = findComponent(*g, ref.component, error);
        if (!owner) return false;
        // findComponent matches registered types only, so type() is not null here. It is the
        // component's actual type, so a field declared in a derived type can be reached through
        // the name of its base.
        const TypeInfo& type = *owner->type();
        field = type.field(ref.field);
        // An instance field takes precedence over a static one of the same name.
        if (!field) field = type.staticField(ref.field);
        if (!field) {
            error = cat(type.name, " has no field ", ref.field, " (fields: ", fieldList(type), ")");
            return false;
        }
    }

    out.type = field->type;
    if (field->isStatic())
        out.address = field->staticAddress;
    else if (field->isProperty()) {
        // A property has no address of its own, so its value is read into a temporary that
        // `holder` keeps alive, and later steps point inside that copy. writeBack hands the whole
        // value to the setter. Setting .x to 5 on a property holding (1, 2, 3) changes the copy to
        // (5, 2, 3) and sets all of it. The lambda keeps a raw pointer, so it may run only while
        // `holder` lives.
        out.holder = std::shared_ptr<void>(field->type->create(), field->type->destroy);
        field->get(owner, out.holder.get());
        out.address = out.holder.get();
        void* value = out.holder.get();
        out.writeBack = [field, owner, value] { field->set(owner, value); };
    } else
        out.address = field->address(owner);

    // `where` grows with each step, so an error names the exact part that failed and not the whole
    // reference.
    std::string where = cat(ref.component, ".", ref.field);
    for (const MemberStep& m : ref.members) {
        const TypeDesc& t = *out.type;
        // readOnly is set only by the array size step below, so finding it here means another step
        // was written after the size.
        if (out.readOnly) {
            error = cat(where, " is a number and has no members");
            return false;
        }
        if (m.index >= 0) {
            if (t.kind != Kind::Array) {
                error = cat(where, " is a ", t.name, ", not an array; [", m.index, "] needs one");
                return false;
            }
            size_t size = t.size(out.address);
            // Valid indices run from 0 to size - 1: an array of 3 accepts [2] and rejects [3]. The
            // cast to size_t is sound because negative indices were excluded above.
            if (size_t(m.index) >= size) {
                error = cat(where, "[", m.index, "] is out of range: ", where, " has ", size, " elements");
                return false;
            }
            out.address = t.at(out.address, size_t(m.index));
            out.type = t.element();
            where += cat("[", m.index, "]");
            continue;
        }
        if (t.kind == Kind::Array && (m.name == "size" || m.name == "Count" || m.name == "Length")) {
            // The size is read through a copy; it cannot be written.
            auto size = std::make_shared<int>(static_cast<int>(t.size(out.address)));
            out.holder = size;
            out.address = size.get();
            out.type = &typeDesc<int>();
            out.readOnly = true;
            // The slot now points at a separate int, so the setter of an enclosing property must
            // not run for it.
            out.writeBack = nullptr;
            where += "." + m.name;
            continue;
        }
        if (kindRow(t.kind).members > 0) {
            int i = memberIndex(t.kind, m.name);
            if (i < 0) {
                error = cat(where, " is a ", t.name, " and has no member ", m.name);
                return false;
            }
            out.address = vectorComponent(t.kind, out.address, i);
            // Members of vector-like values are floats, so from here on compare and assign use
            // their Float case, tolerance included.
            out.type = &typeDesc<float>();
            where += "." + m.name;
            continue;
        }
        if (t.kind == Kind::Struct) {
            const FieldInfo* member = nullptr;
            if (const auto* members = structFields(t.type))
                for (auto& f : *members)
                    if (f.name == m.name) member = &f;
            if (!member) {
                error = cat(where, " (", t.name, ") has no member ", m.name);
                return false;
            }
            // Only the address and type move. `holder` and writeBack stay as they were, so a
            // member nested in a property still writes back the whole property.
            out.address = member->address(out.address);
            out.type = member->type;
            where += "." + m.name;
            continue;
        }
        error = cat(where, " is a ", t.name, " and has no member ", m.name);
        return false;
    }
    return true;
}

// `component` is already set when the handler lookup fails, so the outputs count only if this
// returns true.
bool World::findHandler(std::string_view reference, Component*& component, const HandlerInfo*& handler,
                        std::string& error) const {
    FieldPath ref;
    if (!parseFieldPath(reference, ref, error)) {
        error = cat("bad handler reference \"", reference, "\": ", error);
        return false;
    }
    // A handler belongs to a component on an object, so a static reference has nothing to run it
    // on, and members after the handler name have no meaning.
    if (ref.isStatic || !ref.members.empty()) {
        error = cat("a handler is named PATH:Component.handler, not \"", reference, "\"");
        return false;
    }
    GameObject* g = findGameObject(ref.owner, error);
    if (!g) return false;
    component = findComponent(*g, ref.component, error);
    if (!component) return false;
    handler = component->type()->handler(ref.field);
    if (!handler) {
        std::string names;
        for (const HandlerInfo* h : component->type()->handlers())
            names += (names.empty() ? "" : ", ") + h->name;
        error = cat(component->type()->name, " has no handler ", ref.field,
                    " (handlers: ", names.empty() ? "none" : names, ")");
        return false;
    }
    return true;
}

// Climbs from the object to its root, putting each name in front. Indices are not used, so two
// siblings named Row give the same text, and findObject would resolve it to the first.
std::string World::pathOf(const GameObject& g) {
    std::string path;
    for (const Transform* t = &g.transform(); t; t = t->parent())
        path = "/" + t->gameObject()->name + path;
    return path;
}

// The object's own components come before its children, and the first string field found ends the
// search even if it is empty. `text` is left unchanged when the result is false.
bool World::findLabelText(const GameObject& g, std::string& text) {
    for (auto& c : g.components()) {
        const TypeInfo* type = c->type();
        if (!type) continue;
        const FieldInfo* f = type->field("text");
        // A `text` field of another kind is passed over. The check also matters for memory,
        // because the getter writes straight into a std::string below.
        if (!f || f->type->kind != Kind::String) continue;
        if (f->isProperty())
            f->get(c.get(), &text);
        else
            text = *static_cast<const std::string*>(f->address(c.get()));
        return true;
    }
    const Transform& t = g.transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (findLabelText(*t.getChild(i)->gameObject(), text)) return true;
    return false;
}

std::string World::describe(const Slot& slot) const {
    const TypeDesc& t = *slot.type;
    const void* a = slot.address;
    // Kinds with a print function in their row are finished here; the switch handles those that
    // need the type's own data or the object table.
    if (const KindRow& row = kindRow(t.kind); row.print) return row.print(a);
    switch (t.kind) {
    case Kind::Enum: {
        int v = t.getEnum(a);
        std::string name = enumName(t, v);
        // A named value prints as its name and number, such as "Open (2)"; an unnamed one prints
        // as "2".
        return name.empty() ? std::to_string(v) : cat(name, " (", v, ")");
    }
    case Kind::ObjectRef:
    case Kind::ComponentRef: {
        // A handle whose id the table does not find prints as none, in keeping with how compare
        // treats it.
        Object* target = ObjectTable::find(*static_cast<const ObjectId*>(a));
        if (!target) return "none";
        if (auto* c = dynamic_cast<Component*>(target))
            return cat(pathOf(*c->gameObject()), " (",
                       c->type() ? c->type()->name : demangledName(typeid(*c)), ")");
        return pathOf(*static_cast<GameObject*>(target));
    }
    case Kind::Asset: {
        const std::string& path = t.assetPath(a);
        return path.empty() ? "none" : printQuoted(path);
    }
    case Kind::Array:
        return cat("an array of ", t.size(a), " elements");
    case Kind::Struct:
        return cat("a ", t.name);
    default: // the kinds that print themselves are printed above
        break;
    }
    return "?";
}

// Has three results because a check that cannot be made is not the same as one that fails. A
// malformed expected value or an unsuitable operator gives Error, so != cannot pass merely because
// the value could not be read.
Outcome World::compare(const Slot& slot, CompareOp op, const Word& expected, std::string& error) const {
    const TypeDesc& t = *slot.type;
    const void* a = slot.address;
    auto orderNeedsNumbers = [&]() {
        error = cat(opText(op), " compares numbers; ", t.name, " takes == or !=");
        return Outcome::Error;
    };
    auto result = [](bool holds) { return holds ? Outcome::Holds : Outcome::DoesNotHold; };
    switch (t.kind) {
    case Kind::Bool: {
        if (expected.quoted || (expected.text != "true" && expected.text != "false")) {
            error = cat("expected true or false for a bool, found ", printQuoted(expected.text));
            return Outcome::Error;
        }
        if (!isEquality(op)) return orderNeedsNumbers();
        bool same = *static_cast<const bool*>(a) == (expected.text == "true");
        return result(op == CompareOp::Equal ? same : !same);
    }
    case Kind::Int:
    case Kind::Int64:
    case Kind::Float:
    case Kind::Double: {
        double want;
        long long wantInt;
        // wantInt is set only if this succeeds, so it must not be read unless exactInt is true.
        bool exactInt = !expected.quoted && parseInt(expected.text, wantInt);
        if (expected.quoted || !parseNumber(expected.text, want)) {
            error = cat("expected a number for ", t.name, ", found ",
                        expected.quoted ? printQuoted(expected.text) : expected.text);
            return Outcome::Error;
        }
        // Two integers are compared as integers, since a double cannot tell 9007199254740992 from
        // 9007199254740993. An expected value with a fraction goes on to the decimal comparison
        // below, so an int of 3 is greater than 2.5.
        if ((t.kind == Kind::Int || t.kind == Kind::Int64) && exactInt) {
            long long v = readInteger(t, a);
            switch (op) {
            case CompareOp::Equal:
                return result(v == wantInt);
            case CompareOp::NotEqual:
                return result(v != wantInt);
            case CompareOp::Less:
                return result(v < wantInt);
            case CompareOp::LessEqual:
                return result(v <= wantInt);
            case CompareOp::Greater:
                return result(v > wantInt);
            case CompareOp::GreaterEqual:
                return result(v >= wantInt);
            }
        }
        double v =
            (t.kind == Kind::Int || t.kind == Kind::Int64) ? double(readInteger(t, a)) : readDecimal(t, a);
        return result(compareNumbers(v, op, want, false));
    }
    case Kind::String: {
        if (!isEquality(op)) return orderNeedsNumbers();
        bool same = *static_cast<const std::string*>(a) == expected.text;
        return result(op == CompareOp::Equal ? same : !same);
    }
    case Kind::Enum: {
        int want;
        if (!parseEnum(t, expected, want, error)) return Outcome::Error;
        // All six operators work on enums by comparing their numbers, with no tolerance.
        return result(compareNumbers(t.getEnum(a), op, want, true));
    }
    case Kind::Vec2:
    case Kind::Vec3:
    case Kind::Vec4:
    case Kind::Quat:
    case Kind::Color: {
        std::vector<double> want;
        int n = componentCount(t.kind);
        // The count must match exactly; a Vec3 given "1 2" is an error, not a comparison of the
        // first two members.
        if (!parseNumberList(expected.text, want) || int(want.size()) != n) {
            error = cat("expected ", n, " numbers for a ", t.name, " (\"1 2", n > 2 ? " 3" : "",
                        n > 3 ? " 4" : "", "\"), found ", printQuoted(expected.text));
            return Outcome::Error;
        }
        if (!isEquality(op)) return orderNeedsNumbers();
        // Equality needs every member within the tolerance, so != holds as soon as one is off.
        bool same = true;
        for (int i = 0; i < n; ++i)
            same = same && std::fabs(*vectorComponent(t.kind, const_cast<void*>(a), i) - want[size_t(i)]) <=
                               tolerance;
        return result(op == CompareOp::Equal ? same : !same);
    }
    case Kind::ObjectRef:
    case Kind::ComponentRef: {
        if (!isEquality(op)) return orderNeedsNumbers();
        Object* have = ObjectTable::find(*static_cast<const ObjectId*>(a));
        bool same;
        // Quoted or not, the word none means an empty handle here, unlike in the Asset case, where
        // quotes make it a path.
        if (expected.text == "none")
            same = have == nullptr;
        else {
            Object* want = findTarget(expected.text, error);
            if (!want) {
                error = cat("the value ", expected.text, ": ", error);
                return Outcome::Error;
            }
            // The match works in one direction: a handle to a component equals that component or
            // its object, but a handle to an object does not equal one of its components.
            auto* haveComponent = dynamic_cast<Component*>(have);
            // A handle "points at" an object when it is the object or one of its components.
            same = have == want ||
                   (haveComponent && dynamic_cast<GameObject*>(want) == haveComponent->gameObject());
        }
        return result(op == CompareOp::Equal ? same : !same);
    }
    case Kind::Asset: {
        if (!isEquality(op)) return orderNeedsNumbers();
        // No asset is represented by an empty path, so an unquoted none becomes "" before the
        // comparison.
        std::string want = !expected.quoted && expected.text == "none" ? "" : expected.text;
        bool same = t.assetPath(a) == want;
        return result(op == CompareOp::Equal ? same : !same);
    }
    case Kind::Array:
    case Kind::Struct:
        break;
    }
    error = cat("a ", t.name, " cannot be compared; name an element or member (.size, [0], .x)");
    return Outcome::Error;
}

// Parses `value` by the kind of the slot and stores it at the slot's address. Text that does not
// parse is refused before the store, and writeBack is not reached on failure, so a property's
// setter sees only a complete new value.
bool World::assign(Slot& slot, const Word& value, std::string& error) const {
    if (slot.readOnly) {
        error = "an array's size cannot be set";
        return false;
    }
    const TypeDesc& t = *slot.type;
    void* a = slot.address;
    switch (t.kind) {
    case Kind::Bool:
        if (value.quoted || (value.text != "true" && value.text != "false")) {
            error = cat("expected true or false, found ", printQuoted(value.text));
            return false;
        }
        *static_cast<bool*>(a) = value.text == "true";
        break;
    case Kind::Int:
    case Kind::Int64: {
        long long v;
        if (value.quoted || !parseInt(value.text, v)) {
            error = cat("expected an integer, found ", value.quoted ? printQuoted(value.text) : value.text);
            return false;
        }
        // parseInt yields a long long, so 2147483648 parses but is refused for an Int; without the
        // check the store would narrow it. Int64 takes the full range.
        if (t.kind == Kind::Int && (v < INT32_MIN || v > INT32_MAX)) {
            error = cat(v, " does not fit in an int");
            return false;
        }
        writeInteger(t, a, v);
        break;
    }
    case Kind::Float:
    case Kind::Double: {
        double v;
        if (value.quoted || !parseNumber(value.text, v)) {
            error = cat("expected a number, found ", value.quoted ? printQuoted(value.text) : value.text);
            return false;
        }
        if (t.kind == Kind::Float)
            *static_cast<float*>(a) = static_cast<float>(v);
        else
            *static_cast<double*>(a) = v;
        break;
    }
    case Kind::String:
        *static_cast<std::string*>(a) = value.text;
        break;
    case Kind::Enum: {
        int v;
        if (!parseEnum(t, value, v, error)) return false;
        t.setEnum(a, v);
        break;
    }
    case Kind::Vec2:
    case Kind::Vec3:
    case Kind::Vec4:
    case Kind::Quat:
    case Kind::Color: {
        std::vector<double> v;
        int n = componentCount(t.kind);
        if (!parseNumberList(value.text, v) || int(v.size()) != n) {
            error = cat("expected ", n, " numbers for a ", t.name, ", found ", printQuoted(value.text));
            return false;
        }
        for (int i = 0; i < n; ++i)
            *vectorComponent(t.kind, a, i) = static_cast<float>(v[size_t(i)]);
        break;
    }
    case Kind::ObjectRef:
    case Kind::ComponentRef: {
        // For none, this default-constructed id is what gets stored.
        ObjectId id;
        if (value.text != "none") {
            Object* target = findTarget(value.text, error);
            if (!target) {
                error = cat("the value ", value.text, ": ", error);
                return false;
            }
            // An object handle given a component stores the component's object. A component handle
            // takes the target if its type accepts it, or else lets the type pick a component from
            // the target object. A component of an unaccepted type has nothing to pick from and is
            // an error.
            if (t.kind == Kind::ObjectRef) {
                if (auto* c = dynamic_cast<Component*>(target)) target = c->gameObject();
            } else if (!t.accepts(target)) {
                auto* g = dynamic_cast<GameObject*>(target);
                Component* picked = g ? t.pick(g) : nullptr;
                if (!picked) {
                    error = cat(value.text, " has nothing a ", t.name, " can hold");
                    return false;
                }
                target = picked;
            }
            id = target->id();
        }
        *static_cast<ObjectId*>(a) = id;
        break;
    }
    case Kind::Asset: {
        // An unquoted none clears the asset by passing an empty path; a quoted one is loaded as a
        // path of that name.
        std::string path = !value.quoted && value.text == "none" ? "" : value.text;
        if (!t.setAsset(a, path)) {
            error = cat("cannot load asset ", printQuoted(path));
            return false;
        }
        break;
    }
    case Kind::Array:
    case Kind::Struct:
        error = cat("a ", t.name, " cannot be set at once; set its elements or members");
        return false;
    }
    // For a property the code above changed only the temporary copy, so this call is what makes
    // the new value reach the component. Plain and static fields have no writeBack because they
    // were written in place.
    if (slot.writeBack) slot.writeBack();
    return true;
}

} // namespace scenario
