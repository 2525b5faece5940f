// Field reflection: a component lists its authored fields once, in `reflect`, and the same list
// reads templates and scenes, dumps the live tree for the automation driver and copies a template
// when it is instantiated.
//
//   void reflect(eng::FieldVisitor& f) override {
//       f.field("text", text);
//       f.field("color", color);
//       f.field("target", target);     // Ref<SceneObject>: another object of the same tree, by path
//   }
#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class SceneObject;
class Sprite;
class Component;

// A reference to a component, authored as the path of its object (the first component of type T there).
template <class T>
struct CompRef {
    Ref<SceneObject> object;
    T* get() const;
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void set(T* c);
};

// A list of object references as a visitor sees it. A reader resizes it first and may keep the
// slots' addresses until the whole tree is read (references are resolved last), so the slots must
// live in the component's own list, never in a temporary copy.
class RefSlots {
public:
    virtual ~RefSlots() = default;
    virtual size_t size() const = 0;
    virtual void resize(size_t n) = 0;
    virtual Ref<SceneObject>& at(size_t i) = 0;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec2& v) = 0;
    virtual void field(const char* name, Color& v) = 0;
    virtual void field(const char* name, std::shared_ptr<Sprite>& v) = 0;
    virtual void field(const char* name, Ref<SceneObject>& v) = 0;
    virtual void field(const char* name, std::vector<int>& v) = 0;
    virtual void field(const char* name, std::vector<float>& v) = 0;
    virtual void field(const char* name, std::vector<std::string>& v) = 0;
    virtual void field(const char* name, std::vector<Color>& v) = 0;
    virtual void field(const char* name, std::vector<std::shared_ptr<Sprite>>& v) = 0;
    virtual void field(const char* name, RefSlots& v) = 0;
    // Free-form data (a nested settings record, animation states): read and written as JSON.
    virtual void field(const char* name, nlohmann::json& v) = 0;

    template <class E>
        requires std::is_enum_v<E>
    void field(const char* name, E& v) {
        int i = static_cast<int>(v);
        field(name, i);
        v = static_cast<E>(i);
    }
    template <class T>
    void field(const char* name, CompRef<T>& v) {
        field(name, v.object);
    }
    void field(const char* name, std::vector<Ref<SceneObject>>& v) {
        struct Slots final : RefSlots {
            std::vector<Ref<SceneObject>>& list;
            explicit Slots(std::vector<Ref<SceneObject>>& l) : list(l) {}
            size_t size() const override { return list.size(); }
            void resize(size_t n) override { list.resize(n); }
            Ref<SceneObject>& at(size_t i) override { return list[i]; }
        } slots(v);
        field(name, static_cast<RefSlots&>(slots));
    }
    template <class T>
    void field(const char* name, std::vector<CompRef<T>>& v) {
        struct Slots final : RefSlots {
            std::vector<CompRef<T>>& list;
            explicit Slots(std::vector<CompRef<T>>& l) : list(l) {}
            size_t size() const override { return list.size(); }
            void resize(size_t n) override { list.resize(n); }
            Ref<SceneObject>& at(size_t i) override { return list[i].object; }
        } slots(v);
        field(name, static_cast<RefSlots&>(slots));
    }
};

}  // namespace eng
