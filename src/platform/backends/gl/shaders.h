// GLSL ES 1.00 sources shared by GL ES 2 and WebGL 1; also valid GLSL 1.20 without #version.
#pragma once

namespace gloop::gl::shaders {

inline const char* kLitVertex = R"(
#ifdef GL_ES
precision highp float;
#endif
attribute vec3 aPosition;
attribute vec3 aNormal;
attribute vec4 aTangent;
attribute vec2 aUv;
attribute vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uMainST;
uniform vec4 uDetailST;
uniform float uUseVertexColor;
varying vec3 vWorldPos;
varying vec3 vNormal;
varying vec4 vTangent;
varying vec2 vUv;
varying vec2 vDetailUv;
varying vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vTangent = vec4(uNormalMatrix * aTangent.xyz, aTangent.w);
    vUv = aUv * uMainST.xy + uMainST.zw;
    vDetailUv = aUv * uDetailST.xy + uDetailST.zw;
    vColor = mix(vec4(1.0), aColor, uUseVertexColor);
    gl_Position = uViewProj * world;
}
)";

// A glossy lit surface: Blinn-Phong with a normalised lobe whose sharpness follows
// the smoothness, Schlick-style fresnel for the soft rim, and a sky-gradient reflection so
// a smooth surface still shows where it bends when the light is behind the viewer.
inline const char* kLitFragment = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2D uBumpMap;
uniform sampler2D uMetallicGlossMap;
uniform sampler2D uDetailMap;
uniform sampler2D uEmissionMap;
uniform float uUseBump;
uniform float uBumpScale;
uniform float uUseMetallicMap;
uniform float uMetallic;
uniform float uGlossiness;
uniform float uGlossMapScale;
uniform float uUseDetail;
uniform vec3 uEmission;
uniform float uUseEmissionMap;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform float uLit;
uniform float uAlphaTest;
uniform float uCutoff;
uniform float uPremultiply;
varying vec3 vWorldPos;
varying vec3 vNormal;
varying vec4 vTangent;
varying vec2 vUv;
varying vec2 vDetailUv;
varying vec4 vColor;
void main() {
    vec4 albedo = uColor * texture2D(uMainTex, vUv) * vColor;
    if (uUseDetail > 0.5) albedo.rgb *= texture2D(uDetailMap, vDetailUv).rgb * 2.0;
    if (uAlphaTest > 0.5 && albedo.a < uCutoff) discard;
    vec3 emission = uEmission;
    if (uUseEmissionMap > 0.5) emission *= texture2D(uEmissionMap, vUv).rgb;
    if (uLit < 0.5) {
        vec3 base = albedo.rgb;
        if (uPremultiply > 0.5) base *= albedo.a;
        gl_FragColor = vec4(base + emission, albedo.a);
        return;
    }
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 n = normalize(vNormal);
    // Soft meshes fold and are seen from both sides, and the scene's winding convention is
    // not GL's: light whichever side faces the viewer.
    if (dot(n, v) < 0.0) n = -n;
    if (uUseBump > 0.5) {
        vec3 t = vTangent.xyz - n * dot(n, vTangent.xyz);
        if (dot(t, t) > 1e-6) {
            t = normalize(t);
            vec3 b = cross(n, t) * (vTangent.w < 0.0 ? -1.0 : 1.0);
            vec3 m = texture2D(uBumpMap, vUv).xyz * 2.0 - 1.0;
            m.xy *= uBumpScale;
            n = normalize(t * m.x + b * m.y + n * m.z);
        }
    }
    float metallic = uMetallic;
    float gloss = uGlossiness;
    if (uUseMetallicMap > 0.5) {
        vec4 mg = texture2D(uMetallicGlossMap, vUv);
        metallic = mg.r;
        gloss = mg.a * uGlossMapScale;
    }
    gloss = clamp(gloss, 0.0, 1.0);
    vec3 l = normalize(uLightDir);
    vec3 h = normalize(l + v);
    float ndl = max(dot(n, l), 0.0);
    float ndh = max(dot(n, h), 0.0);
    float ndv = max(dot(n, v), 0.0);
    float power = exp2(8.0 * gloss + 1.0);
    vec3 specColor = mix(vec3(0.04), albedo.rgb, metallic);
    float fresnel = pow(1.0 - ndv, 4.0);
    vec3 f = specColor + (vec3(1.0) - specColor) * fresnel * gloss;
    // A sharp lobe for the wet glint plus a broad, faint one so the sheen spreads over
    // the curve instead of sitting on a single spot.
    float lobes = pow(ndh, power) * (power + 8.0) / 25.0 + 0.35 * gloss * pow(ndh, 24.0);
    vec3 specular = f * uLightColor * (lobes * ndl);
    vec3 r = reflect(-v, n);
    vec3 sky = mix(uAmbient * 0.5, uAmbient + vec3(0.35), clamp(r.y * 0.5 + 0.5, 0.0, 1.0));
    vec3 env = sky * f * gloss;
    vec3 rim = uLightColor * (0.3 * fresnel * (0.4 + 0.6 * gloss));
    vec3 diffuse = albedo.rgb * (1.0 - metallic) * (uAmbient + uLightColor * ndl);
    float alpha = albedo.a;
    if (uPremultiply > 0.5) {
        // Glass-like: the body fades, the reflections on it do not.
        diffuse *= alpha;
        alpha = alpha + (1.0 - alpha) * clamp(max(specular.r, max(specular.g, specular.b)) + fresnel * gloss, 0.0, 1.0);
    }
    gl_FragColor = vec4(diffuse + specular + env + rim + emission, alpha);
}
)";

inline const char* kOverlayVertex = R"(
#ifdef GL_ES
precision highp float;
#endif
attribute vec2 aPosition;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uScreen;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline const char* kOverlayFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D uTex;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTex, vUv) * vColor;
}
)";

}  // namespace gloop::gl::shaders
