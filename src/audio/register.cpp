#include "audio/register.h"

#include "platform/engine/scene.h"

namespace gloop {

void RegisterAudioComponents() {}

}  // namespace gloop
