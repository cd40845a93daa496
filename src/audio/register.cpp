/*
 * Registers the audio components with the engine's scene module, each under a string spelled
 * exactly like its class. A component added to this subsystem needs its own line here, and
 * renaming a class means changing its string too.
 */
#include "audio/register.h"

#include "audio/slime_motion_sound.h"
#include "audio/sound_components.h"
#include "audio/sound_player.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterAudioComponents() {
    RegisterComponent<SoundPlayer>("SoundPlayer");
    RegisterComponent<AudioPlayer>("AudioPlayer");
    RegisterComponent<SoundVolumeController>("SoundVolumeController");
    RegisterComponent<HapticsToggle>("HapticsToggle");
    RegisterComponent<Menu_SlimeSound>("Menu_SlimeSound");
    RegisterComponent<PlaySoundOnTrigger>("PlaySoundOnTrigger");
    RegisterComponent<BtnSlimeSound>("BtnSlimeSound");
    RegisterComponent<SlimeMotionSound>("SlimeMotionSound");
    RegisterComponent<SlimeTouchEvents>("SlimeTouchEvents");
}

}  // namespace gloop
