/*
 * Loads the settings of an effect set and hands the set to the mesh deformer, which does the
 * measuring for its waves. Distances can come directly from the fields or from a JSON record, and
 * a usable record replaces the direct list. The message handler lets a scene ask for a new
 * measurement by name.
 */
#include "deform/additional_settings.h"

#include <nlohmann/json.hpp>

#include "deform/mesh_deformer.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace gloop {

void AdditionalSettings::CalculateDistanceForWave() {
    MeshDeformer* deformer = MeshDeformer::Instance;
    if (!deformer) {
        Log::Warning("AdditionalSettings: no mesh deformer in the scene");
        return;
    }
    // The set is made current before the call, so the deformer measures with this one and not with
    // the set it held earlier.
    deformer->adds = this;
    deformer->CalculateDistanceForWave();
}

void AdditionalSettings::ReadFields(const Fields& f) {
    f.Get("isWave", isWave);
    f.GetRef("wavePoint", wavePoint);
    f.Get("distanceToWavePoint", distanceToWavePoint);
    // Or the distances from a record (a JSON array, one per vertex), measured ahead for the
    // mesh the set's presets use: a wave authored on needs them from its first frame.
    std::string record;
    f.Get("waveDistances", record);
    if (!record.empty()) {
        auto text = Resources::Load<TextAsset>(record);
        // A missing asset becomes a JSON null, which fails the array test and ends in the same
        // warning as unreadable text.
        const nlohmann::json data = text ? nlohmann::json::parse(text->text, nullptr, false) : nlohmann::json();
        bool numbers = data.is_array();
        // Every element is tested before any is used, since get<float> would throw on a
        // non-number. An empty array passes and leaves no distances.
        for (size_t i = 0; numbers && i < data.size(); ++i) numbers = data[i].is_number();
        if (!numbers) {
            Log::Warning("AdditionalSettings: wave distances not found or damaged: " + record);
        } else {
            // Clearing waits until the record has passed, so a damaged one leaves the earlier
            // distances in place.
            distanceToWavePoint.clear();
            for (const auto& d : data) distanceToWavePoint.push_back(d.get<float>());
        }
    }
    f.Get("sinParameter_Time", sinParameter_Time);
    f.Get("sinParameter_Dist", sinParameter_Dist);
    f.Get("isInverse", isInverse);
    f.Get("waveAmplitude", waveAmplitude);
    f.Get("isClickWave", isClickWave);
    f.Get("timeDurationWave", timeDurationWave);
    f.Get("timerDuration", timerDuration);
    f.Get("isFingerUpForce", isFingerUpForce);
    f.Get("fingerUpForce", fingerUpForce);
    f.Get("isWorms", isWorms);
    f.Get("wormsForce", wormsForce);
    f.Get("wormsTime", wormsTime);
    f.Get("isBubbles", isBubbles);
    f.Get("bubblesForce", bubblesForce);
    f.Get("bubblesTime", bubblesTime);
}

void AdditionalSettings::DumpFields(DumpWriter& out) const {
    out.Set("isWave", isWave);
    out.Set("timerDuration", timerDuration);
    out.Set("distances", static_cast<int>(distanceToWavePoint.size()));
}

bool AdditionalSettings::OnMessage(const std::string& name, const MessageArg&) {
    // Other messages are reported as unhandled; this one counts as handled even when there is no
    // deformer.
    if (name != "CalculateDistanceForWave") return false;
    CalculateDistanceForWave();
    return true;
}

}  // namespace gloop
