/*
 * Turns touches on single cloth vertices into flags for whole press groups. FillArrayValues
 * assigns each cloth vertex a group number, and VVH_LateUpdate combines those numbers with the
 * deformer's finger flags. Both arrays are walked with one index, so cloth and deformer must
 * number their vertices alike.
 */
#include "deform/vertex_value_helper.h"

#include <algorithm>

#include "platform/engine/cloth.h"
#include "platform/engine/scene.h"

namespace gloop {

void VertexValueHelper::ReadFields(const Fields& f) {
    f.GetRef("cloth", cloth);
    f.Get("clothDistanceValues", clothDistanceValues);
    f.Get("arrayVertexValues", arrayVertexValues);
}

void VertexValueHelper::Start() {
    meshDeformer = MeshDeformer::Instance;
    // One flag per authored value, indexed by the value itself: {0, 1, 2} gives three usable
    // flags, but in {0, 5} the 5 lies beyond the two flags and is never marked.
    arrayIsPressed.assign(clothDistanceValues.size(), 0);
}

void VertexValueHelper::FillArrayValues() {
    Cloth* c = cloth.get();
    if (!c) return;
    arrayVertexValues.assign(c->coefficients.size(), -1);
    // The comparison is exact: a distance of 2 joins group 2, while 2.5 equals no integer and
    // stays -1.
    for (size_t i = 0; i < c->coefficients.size(); ++i)
        for (int v : clothDistanceValues)
            if (c->coefficients[i].maxDistance == static_cast<float>(v)) arrayVertexValues[i] = v;
}

void VertexValueHelper::VVH_LateUpdate() {
    std::fill(arrayIsPressed.begin(), arrayIsPressed.end(), 0);
    MeshDeformer* d = meshDeformer.get();
    if (!d) return;
    const size_t n = std::min(d->isVertexUnderFinger.size(), arrayVertexValues.size());
    for (size_t i = 0; i < n; ++i) {
        if (!d->isVertexUnderFinger[i]) continue;
        // A pressed vertex outside every group (-1) or with a value beyond the flags marks
        // nothing instead of writing outside the array.
        const int group = arrayVertexValues[i];
        if (group >= 0 && group < static_cast<int>(arrayIsPressed.size())) arrayIsPressed[group] = 1;
    }
}

bool VertexValueHelper::OnMessage(const std::string& name, const MessageArg&) {
    if (name == "FillArrayValues") FillArrayValues();
    else if (name == "VVH_LateUpdate") VVH_LateUpdate();
    else return false;
    return true;
}

}  // namespace gloop
