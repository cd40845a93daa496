// Keeps a thing in view: the camera on this object frames a target with a margin, between
// the widgets that own the screen's edges, at any screen size and aspect.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace gloop {

class Mesh;

/// On the object with the Camera. Every frame step, before touches are read, it sets the
/// camera's field of view and slides the camera across its view (never along it) so that
/// the target's rest shape fills the free part of the screen with `margin` to spare on each
/// side. The free part is the screen less the bands the `avoid` widgets take at its top and
/// bottom (a widget in the top half takes from its bottom edge up, one in the bottom half
/// from its top edge down). Whoever else moves the camera or sets its field of view is
/// overridden at the next step while the fit is enabled; disabled, it leaves the camera be.
class CameraFit : public Behaviour {
public:
    Ref<GameObject> target;              ///< its renderer's mesh, as first seen, is framed
    std::vector<Ref<GameObject>> avoid;  ///< widgets whose bands the target keeps clear of
    float margin = 0.05f;                ///< share of the free width and height left on each side
    float minFieldOfView = 10.0f;        ///< degrees
    float maxFieldOfView = 120.0f;       ///< degrees

    void Start() override;
    void OnEnable() override;
    void Update() override;
    /// Again after the frame step, so a screen change made by a tap draws fitted at once.
    void LateUpdate() override;
    /// Before the touch driver, which casts its rays through this camera.
    int ExecutionOrder() const override { return -500; }
    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;

private:
    void Fit();
    std::weak_ptr<Mesh> framed_;  // the mesh the points below were taken from
    Matrix4 framedPose_;          // and where the target stood then
    // Its rest vertices, seen from the camera's authored place: across, up and along the view.
    std::vector<float> across_, upward_, depth_;
    Vector3 home_;  // the camera's authored position
    bool haveHome_ = false;
    // What the last fit was made for and what it set, so an unchanged screen costs nothing.
    float fitFor_[5] = {0, 0, 0, 0, -1};
    float fittedFieldOfView_ = 0;
    Vector3 fittedPosition_;
};

}  // namespace gloop
