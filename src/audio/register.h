// Scene registration of the audio subsystem's components.
#pragma once

namespace gloop {
void RegisterAudioComponents();
}
