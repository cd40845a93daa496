// Single-purpose scene components: a texture scroller and a rotation lock.
#pragma once

#include "platform/engine/object.h"

namespace gloop {

/// Scrolls the main texture of the object's shared material vertically.
class OffsetScroller : public Behaviour {
public:
    float scrollSpeed = 0.5f;  ///< texture heights per second
    Vector2 savedOffset{0, 0};

    void Start() override;
    void Update() override;
    /// Puts the shared material back, so it is not left scrolled for other users.
    void OnDisable() override;
    void ReadFields(const Fields& f) override;
};

/// Keeps the object's world rotation at none, whatever its parents do.
class FreezeRotation : public Behaviour {
public:
    void Update() override;
};

/// Counts its frame and late steps; a probe for scripted runs of the frame loop.
class FrameCounter : public Behaviour {
public:
    int frameSteps = 0;
    int lateSteps = 0;
    void Update() override { ++frameSteps; }
    void LateUpdate() override { ++lateSteps; }
    void DumpFields(DumpWriter& out) const override;
};

}  // namespace gloop
