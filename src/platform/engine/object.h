// Scene objects, transforms, components and the weak handles that refer to them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/math.h"
#include "platform/engine/message.h"

namespace gloop {

class GameObject;
class Transform;
class Component;
class Fields;
class DumpWriter;

/// Base of everything that lives in the world and can be destroyed. Each object owns a slot
/// in the engine's handle table; the slot's generation changes when the object dies, so a
/// handle taken earlier reads as null afterwards.
class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }
    /// False once Destroy has been called on this object (it is swept at the frame's end).
    bool alive() const { return !destroyRequested_; }

protected:
    Object();

public:  // engine bookkeeping, touched only by platform/
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    bool destroyRequested_ = false;
};

/// Resolves to T* while the referenced object lives, to nullptr after it is destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    Ref& operator=(T* p) {
        Reset(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset(nullptr);
        return *this;
    }

    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator!=(const Ref& o) const { return get() != o.get(); }

private:
    void Reset(T* p) {
        ptr_ = p;
        if (p) {
            slot_ = p->slot();
            generation_ = p->generation();
        }
    }
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

/// Asks the engine whether (slot, generation) still names a live object.
bool IsLiveHandle(uint32_t slot, uint32_t generation);

template <typename T>
T* Ref<T>::get() const {
    return (ptr_ && IsLiveHandle(slot_, generation_)) ? ptr_ : nullptr;
}

class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}

    GameObject* gameObject() const { return gameObject_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    /// Child by name, or by a "/"-separated path of names below this transform.
    Transform* Find(const std::string& path) const;

    /// Re-parents; with worldPositionStays the world placement is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    Vector3 localPosition{0, 0, 0};
    Quaternion localRotation{};
    Vector3 localScale{1, 1, 1};

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 lossyScale() const;
    Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation = Quaternion::Euler(e); }

    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }
    Vector3 TransformVector(Vector3 v) const;
    Vector3 InverseTransformVector(Vector3 v) const;
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

public:  // engine bookkeeping, touched only by platform/
    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    template <typename T>
    T* GetComponent() const;
    /// Registered type name, as scenes and dumps spell it.
    const std::string& typeName() const { return typeName_; }

    /// Reads the component's fields from scene data. Called once, before Awake.
    virtual void ReadFields(const Fields& fields);
    /// Writes per-object dump fields (the runner's "objects" section).
    virtual void DumpFields(DumpWriter& out) const;
    /// Controllers with a static instance write their public state here; return false if none.
    virtual bool DumpState(DumpWriter& out) const;
    /// Name-based messages; return true when this component answers `name`.
    virtual bool OnMessage(const std::string& name, const MessageArg& arg);

protected:
    Component() = default;

public:  // engine bookkeeping, touched only by platform/
    GameObject* gameObject_ = nullptr;
    std::string typeName_;
    std::shared_ptr<nlohmann::json> data_;  // scene fields it was built from, for Instantiate
};

/// A component with lifecycle hooks. Every hook does nothing unless overridden.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// Lower runs earlier within the frame step and the late step; ties run in creation order.
    virtual int ExecutionOrder() const { return 0; }

public:  // engine bookkeeping, touched only by platform/
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable has run without a matching OnDisable
    uint64_t creationSeq_ = 0;
};

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    /// Creates a root object in the current scene.
    static GameObject* Create(const std::string& name);
    /// First active object with this name, or nullptr; a "/Path/To/Object" finds by path.
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);

    /// Adds a component; Awake (and OnEnable) run at once if the object is active.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), "");
        return raw;
    }
    /// Adds a component created by the scene registry under its type name.
    Component* AddComponent(std::unique_ptr<Component> c, const std::string& typeName) {
        Component* raw = c.get();
        Attach(std::move(c), typeName);
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Delivers a name-based message to every component; warns when nobody answers.
    void SendMessage(const std::string& name, const MessageArg& arg = {});
    /// Full "/Root/Child" path.
    std::string path() const;

public:  // engine bookkeeping, touched only by platform/
    void Attach(std::unique_ptr<Component> c, const std::string& typeName);
    void PropagateActive(bool wasActive);

    Transform transform_;
    bool activeSelf_ = true;
    bool persistent_ = false;  // survives scene changes
    uint64_t sceneGeneration_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

template <typename T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->template GetComponent<T>() : nullptr;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
        if (auto* t = child->gameObject()->template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) out.push_back(t);
    for (Transform* child : transform_.children())
        child->gameObject()->template GetComponentsInChildren<T>(out, includeInactive);
}

/// Marks an object or component for destruction at the end of the frame.
void Destroy(Object* object);
/// Destroys at once (children and components included). For editor-like tools and tests.
void DestroyImmediate(Object* object);
/// Keeps a root object alive across scene loads.
void KeepAcrossSceneLoads(GameObject* object);
/// Deep copy of an object tree (components cloned from their scene data), as a new root or
/// under `parent`.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

}  // namespace gloop
