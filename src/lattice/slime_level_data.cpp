/*
 * Transfers a level record into the running scene and keeps a copy of what was applied.
 * Construction captures the scene light, and that capture later decides whether a record's light
 * is used at all. Applying by path only loads the record and hands it to the other overload, which
 * overwrites the controller's and sheet's settings, then overlays light and material where the
 * record has them, and finally initialises the controller.
 */
#include "lattice/slime_level_data.h"

#include "lattice/game_manager.h"
#include "platform/engine/render.h"

namespace gloop {

SlimeLevelData::SlimeLevelData(const GameManager& slime) {
    // Without a light here lightData stays empty, and Apply then skips the light of every record
    // given to this object.
    if (Light* light = slime.DirectionalLight.get()) lightData = LightData(light);
}

void SlimeLevelData::Apply(GameManager& instance, const std::string& path) {
    Apply(instance, SlimeScriptableData::Load(path));
}

void SlimeLevelData::Apply(GameManager& instance, const SlimeScriptableData& record) {
    // Copied first, so everything below reads the member and not the caller's record.
    scriptableData = record;
    const SlimeScriptableData& d = scriptableData;
    LatticeSlime& sheet = instance.sheet;
    instance.ambientLightColor = d.ambientLightColor;
    instance.overrideTextureHue = d.overrideTextureHue;
    instance.textureOverrideColor = d.textureOverrideColor;
    sheet.applyInitialForces = d.applyInitialForces;
    sheet.refractionLevel = d.refractionLevel;
    sheet.velocityDecay = d.velocityDecay;
    sheet.stretchFactor = d.stretchFactor;
    sheet.tightnessFactor = d.tightnessFactor;
    sheet.physicsSpeed = d.physicsSpeed;
    sheet.materialStickiness = d.materialStickiness;
    sheet.pokeEffect = d.pokeEffect;
    sheet.relativeMovementConstraint = d.relativeMovementConstraint;
    sheet.isFixedDuringSwipe = d.isFixedDuringSwipe;
    sheet.flipProtectionLevel = d.flipProtectionLevel;
    sheet.fingerPressStrength = d.fingerPressStrength;
    sheet.fingerRadius = d.fingerRadius;
    sheet.fingerStrength = d.fingerStrength;

    // The captured values act only as a sign that the scene had a light; the record's replace them
    // whole.
    if (lightData && d.lightData) {
        lightData = *d.lightData;
        lightData->Apply(instance.DirectionalLight.get());
    }

    // A record without a material leaves both the renderer and matData as they were, possibly from
    // an earlier Apply.
    if (d.slimeMat) {
        auto* renderer = instance.GetComponent<MeshRenderer>();
        matData = MaterialData(renderer ? renderer->sharedMaterial().get() : nullptr);
        // The scene's material decides the base material, a player's picture and emission;
        // the level decides the rest.
        const MaterialData& level = *d.slimeMat;
        matData.color = level.color;
        matData.mainTx = level.mainTx;
        matData.normalTx = level.normalTx;
        matData.detailAlbedoTx = level.detailAlbedoTx;
        matData.metallicTx = level.metallicTx;
        matData.metallic = level.metallic;
        matData.smoothness = level.smoothness;
        matData.smoothnessMetallic = level.smoothnessMetallic;
        matData.normalScale = level.normalScale;
        matData.txOffset = level.txOffset;
        matData.txScale = level.txScale;
        matData.emissionColor = level.emissionColor;
        // Without a renderer matData is still filled in, but nothing is drawn with it.
        if (renderer) renderer->SetMaterial(matData.GetMaterial());
    }
    // Must stay last, after the settings above are in place; it runs even when the record has no
    // light or material.
    instance.Init();
}

}  // namespace gloop
