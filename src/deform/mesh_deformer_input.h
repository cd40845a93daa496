// The touch driver: turns screen touches into contact points on the slime.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace gloop {

class MeshDeformerInput : public Behaviour {
public:
    int maxTouches = 4;        ///< touches fed to the deformer per frame
    float forceOffset = 0.1f;  ///< contact point lifted this far along world up

    /// `point` is a screen position in pixels (z 0).
    void ApplyForceToPoint(Vector3 point, int finger);
    /// Feeds this frame's touches, at most maxTouches of them.
    void TouchInput();
    /// The same for the primary pointer as finger 0.
    void HandleInput();

    void Start() override;
    void Update() override { TouchInput(); }
    void ReadFields(const Fields& f) override;
};

}  // namespace gloop
