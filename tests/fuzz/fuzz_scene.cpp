// The scene reader and every component's fields: the input is loaded as a scene and played
// for a few frames with two fingers down.
#include <cstdint>

#include "fuzz_common.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gloop;
    fuzz::FreshEngine();
    fuzz::WriteInput("Scenes/Fuzz.json", data, size);
    if (!SceneManager::LoadSceneNow("Fuzz")) return 0;
    InputFrame in;
    for (int id = 0; id < 2; ++id) {
        Finger t;
        t.id = id;
        t.position = t.lastPosition = {300.0f + 100 * id, 600};
        t.phase = TouchPhase::Began;
        in.fingers.push_back(t);
    }
    for (int i = 0; i < 4; ++i) {
        Engine::Frame(in);
        for (Finger& t : in.fingers) {
            t.phase = TouchPhase::Moved;
            t.lastPosition = t.position;
            t.position.x += 20;
        }
    }
    Engine::Frames(2);
    return 0;
}
