// An effect set that slime presets point to: waves, click waves, finger-up kick, worms, bubbles.
#pragma once

#include <vector>

#include "platform/engine/object.h"

namespace gloop {

class AdditionalSettings : public Behaviour {
public:
    bool isWave = false;                     ///< a wave is running now
    Ref<GameObject> wavePoint;               ///< wave centre (world position)
    std::vector<float> distanceToWavePoint;  ///< per vertex, world units rounded to 0.1
    float sinParameter_Time = 0;             ///< wave speed factor, 1/s
    float sinParameter_Dist = 0;             ///< wave factor per unit of distance
    bool isInverse = false;                  ///< +1 wave offset instead of -1
    float waveAmplitude = 0;                 ///< wave height per frame
    bool isClickWave = false;                ///< releasing a finger starts a wave
    float timeDurationWave = 1;              ///< seconds a click wave lasts
    float timerDuration = 0;                 ///< seconds left of the running click wave
    bool isFingerUpForce = false;            ///< lifting a finger kicks the vertices it held
    float fingerUpForce = 0;
    bool isWorms = false;  ///< random jitter on all free vertices
    float wormsForce = 5;
    float wormsTime = 0.5f;  ///< seconds between jitters
    bool isBubbles = false;  ///< random bubbles push through the slime
    float bubblesForce = 0;
    float bubblesTime = 0.5f;  ///< seconds between bubbles

    /// Makes this set the deformer's current one and measures its wave distances.
    void CalculateDistanceForWave();

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

}  // namespace gloop
