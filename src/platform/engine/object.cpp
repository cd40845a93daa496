/*
 * Implements weak handles, the transform tree, component activation and object lookup on top of
 * the shared World() tables. Transforms store local values, and world values are worked out
 * through the parents on request. Changes to an object's own flag or its parent record the
 * effective activity first, then pass it to PropagateActive, which runs hooks only when the result
 * differs. While World().buildDepth is above zero, neither that path nor Attach runs hooks.
 */
#include "platform/engine/object.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/detail/world.h"
#include "platform/engine/log.h"

namespace gloop {

using detail::World;

// ---- handles -------------------------------------------------------------------------

Object::Object() {
    auto& w = World();
    // A reused slot keeps the generation raised by its last owner's destructor. A slot freed at
    // generation 3 comes back with 4, so handles from before do not match the new object.
    if (!w.freeSlots.empty()) {
        slot_ = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(w.slots.size());
        w.slots.push_back(detail::Slot{});
    }
    w.slots[slot_].object = this;
    generation_ = w.slots[slot_].generation;
}

Object::~Object() {
    auto& w = World();
    // Releases the slot only while the table still names this object, so a slot held by another is
    // left alone.
    if (slot_ < w.slots.size() && w.slots[slot_].object == this) {
        w.slots[slot_].object = nullptr;
        ++w.slots[slot_].generation;  // every handle taken so far now reads as null
        w.freeSlots.push_back(slot_);
    }
}

// Does not read destroyRequested_; use alive() to learn whether destruction was requested.
bool IsLiveHandle(uint32_t slot, uint32_t generation) {
    auto& w = World();
    return slot < w.slots.size() && w.slots[slot].generation == generation && w.slots[slot].object;
}

// ---- transform -----------------------------------------------------------------------

Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 local = Matrix4::TRS(localPosition, localRotation, localScale);
    // The parent's matrix goes on the left so the local transform applies first. Under an
    // unrotated parent at x = 10 with scale 2, a child at local x = 1 lands at 12.
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vector3 world) { localPosition = parent_ ? parent_->InverseTransformPoint(world) : world; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quaternion world) {
    // Normalizing keeps rounding in the inverse and product from changing the quaternion's length.
    localRotation = parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world;
}

// Multiplies scales axis by axis and ignores rotations, so it is only approximate when a turned
// child sits under an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale;
    for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale);
    return s;
}

Vector3 Transform::TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

Transform* Transform::Find(const std::string& path) const {
    const Transform* at = this;
    bool walked = false;
    size_t start = 0;
    while (at && start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty()) continue;  // "a//b" and a trailing "/" name no extra level
        const Transform* found = nullptr;
        // Takes the first living child with the name, active or not. There is no backtracking: if
        // two siblings are called "a", "a/b" searches only the first.
        for (Transform* c : at->children_)
            if (c->gameObject()->alive() && c->gameObject()->name == part) {
                found = c;
                break;
            }
        at = found;
        walked = true;
    }
    // A path without a name, such as "" or "/", gives null instead of this transform.
    return walked ? const_cast<Transform*>(at) : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    // Climbs from the new parent; meeting this transform would mean a loop, and walks up the
    // parents would then never end. A null parent skips the check and makes this a root.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::Error("SetParent: cannot parent " + gameObject_->name + " under its own child");
            return;
        }
    // Everything derived from the old parent has to be read before the links change.
    bool wasActive = gameObject_->activeInHierarchy();
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // A zero parent scale cannot be divided out, so the world value is stored as it is: 6
        // under 2 becomes 3, 6 under 0 stays 6.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    // Comes last so that hooks see the new parent and final placement.
    gameObject_->PropagateActive(wasActive);
}

// ---- components ------------------------------------------------------------------------

void Component::ReadFields(const Fields&) {}
void Component::DumpFields(DumpWriter&) const {}
bool Component::DumpState(DumpWriter&) const { return false; }
bool Component::OnMessage(const std::string&, const MessageArg&) { return false; }

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    GameObject* go = gameObject();
    // The flag has changed already, but hooks do not run here on an inactive or dying object.
    if (!go || !go->activeInHierarchy() || !alive()) return;
    if (on) {
        if (!awoken_) {
            // Set before the call so that Awake toggling enabled cannot start Awake again.
            awoken_ = true;
            Awake();
        }
        // Awake may have switched this off, or off and on again, so both flags are tested afresh.
        if (enabled_ && !enableCalled_) {
            enableCalled_ = true;
            OnEnable();
        }
    } else {
        detail::RunOnDisable(*this);
    }
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

// ---- game objects ----------------------------------------------------------------------

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {
    sceneGeneration_ = World().sceneGeneration;
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name) {
    auto& w = World();
    w.objects.push_back(std::make_unique<GameObject>(name));
    // The world's list owns the object. Each one is allocated separately, so the pointer survives
    // growth of the list.
    return w.objects.back().get();
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = on;
    PropagateActive(wasActive);
}

// Runs the enable or disable hooks of the subtree when its effective activity changed.
void GameObject::PropagateActive(bool wasActive) {
    bool nowActive = activeInHierarchy();
    // Under an inactive parent, SetActive changes only the object's own flag: activity is false
    // before and after, so this returns.
    if (wasActive == nowActive || World().buildDepth > 0) return;
    if (nowActive) {
        detail::AwakeAndEnable(*this);
        return;
    }
    // An explicit stack visits the whole subtree, including children that were already inactive
    // themselves.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        for (auto& c : go->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                detail::RunOnDisable(*b);
                detail::StopRoutinesOf(b);  // deactivating an object ends its routines
            }
        for (Transform* child : go->transform_.children()) stack.push_back(child->gameObject());
    }
}

void GameObject::Attach(std::unique_ptr<Component> c, const std::string& typeName) {
    // The owner, type name and list entry are in place before Awake, so it can look up its object
    // and sibling components.
    c->gameObject_ = this;
    c->typeName_ = typeName.empty() ? detail::ComponentTypeName(*c) : typeName;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        detail::RegisterBehaviour(b);
        if (World().buildDepth == 0 && activeInHierarchy()) {
            // Awake runs even for a disabled behaviour; only OnEnable depends on the enabled flag.
            b->awoken_ = true;
            b->Awake();
            // Awake may have disabled the behaviour, deactivated the object or already triggered
            // OnEnable, hence the new checks.
            if (b->enabled_ && activeInHierarchy() && !b->enableCalled_) {
                b->enableCalled_ = true;
                b->OnEnable();
            }
        }
    }
}

void GameObject::SendMessage(const std::string& message, const MessageArg& arg) {
    bool answered = false;
    // Goes by index and rereads the size, so a handler may add components. Delivery continues
    // after an answer.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->alive() && components_[i]->OnMessage(message, arg)) answered = true;
    if (!answered) Log::Warning("SendMessage " + message + " has no receiver! (" + name + ")");
}

std::string GameObject::path() const {
    std::string p;
    // Builds from the leaf upwards by prepending: "/Child", then "/Root/Child".
    for (const Transform* t = &transform_; t; t = t->parent()) p = "/" + t->gameObject()->name + p;
    return p;
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
    if (!nameOrPath.empty() && nameOrPath[0] == '/') {
        // "/Root/Child": match the root by name, then walk down.
        size_t slash = nameOrPath.find('/', 1);
        // In "/Root/Child" the second slash is at 5, so four characters from 1 give "Root".
        std::string root = nameOrPath.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        for (auto& go : World().objects) {
            if (!go->alive() || go->transform_.parent() || go->name != root) continue;
            if (slash == std::string::npos) return go.get();
            // Roots may share a name, so a failed walk moves on to the next one. Unlike lookup by
            // plain name, a path also finds inactive objects.
            if (Transform* t = go->transform_.Find(nameOrPath.substr(slash + 1))) return t->gameObject();
        }
        return nullptr;
    }
    for (auto& go : World().objects)
        if (go->alive() && go->name == nameOrPath && go->activeInHierarchy()) return go.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    for (auto& go : World().objects)
        if (go->alive() && go->tag == tag && go->activeInHierarchy()) return go.get();
    return nullptr;
}

// Climbs to the top of the tree, so passing a child marks its root. Null is ignored.
void KeepAcrossSceneLoads(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->transform()->parent()) root = root->transform()->parent()->gameObject();
    root->persistent_ = true;
}

}  // namespace gloop
