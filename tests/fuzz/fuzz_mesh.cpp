// The mesh reader: the input as a mesh asset, loaded through the resource loader; a mesh it
// accepts has every stream sized to its vertices and every index inside them.
#include <cstdint>

#include "fuzz_common.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gloop;
    Log::SetEcho(false);
    fuzz::WriteInput("Fuzz.json", data, size);
    Resources::SetRoot(fuzz::WorkRoot());  // drops the cache, so every input is read
    auto mesh = Resources::Load<Mesh>("Fuzz");
    Log::Clear();
    if (!mesh) return 0;
    const size_t n = mesh->vertices.size();
    if (mesh->normals.size() != n) fuzz::Broken("normals not one per vertex");
    for (int i : mesh->triangles)
        if (i < 0 || static_cast<size_t>(i) >= n) fuzz::Broken("a triangle index outside the vertices");
    return 0;
}
