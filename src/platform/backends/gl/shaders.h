// GLSL ES 1.00 sources shared by GL ES 2 and WebGL 1; also valid GLSL 1.20 without #version.
#pragma once

namespace gloop::gl::shaders {

// Turns mesh data and the per-draw uniforms into what the lit fragment shader needs: world
// position, unnormalised normal and tangent, two scaled UV sets, colour and jelly thickness. Both
// lit shaders declare the same varyings, so a name or type changed in one must change in the
// other. Thickness is taken from the original aPosition.z before the shadow pass flattens it: z =
// -0.5 with a scale of 2 gives 1.0, and that pass still needs it, since its alpha rises from
// thickness 0.15 to 0.9 and is half at 0.525. With uUseVertexColor at 0 the colour is white, so
// the mesh's colour stream has no effect.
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
uniform float uThicknessScale;
uniform float uShadowPass;
uniform vec3 uShadowPlace;  // xy offset and spread of the flattened slime, mesh units
varying vec3 vWorldPos;
varying vec3 vNormal;
varying vec4 vTangent;
varying vec2 vUv;
varying vec2 vDetailUv;
varying vec4 vColor;
varying float vThickness;
void main() {
    // A slime's mesh space has depth in z with the table at z = 0, so -z is how thick the
    // jelly is above the table there.
    vThickness = max(-aPosition.z, 0.0) * uThicknessScale;
    vec3 p = aPosition;
    // The shadow pass lays the slime flat on the table, spread and shifted away from the light.
    if (uShadowPass > 0.5) p = vec3(aPosition.xy * uShadowPlace.z + uShadowPlace.xy, 0.02);
    vec4 world = uModel * vec4(p, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vTangent = vec4(uNormalMatrix * aTangent.xyz, aTangent.w);
    vUv = aUv * uMainST.xy + uMainST.zw;
    vDetailUv = aUv * uDetailST.xy + uDetailST.zw;
    vColor = mix(vec4(1.0), aColor, uUseVertexColor);
    gl_Position = uViewProj * world;
}
)";

// A glossy lit surface: Blinn-Phong with a normalised lobe whose sharpness follows the
// smoothness, Schlick-style fresnel for the soft rim, and a sky-gradient reflection so a
// smooth surface still shows where it bends when the light is behind the viewer. Shadows
// are lifted by a sky-and-ground fill and wrapped light, so nothing lit goes near black.
//
// Jelly (uJelly): the slime. Its body colour deepens with thickness (thin edges let light
// through and glow, the thick middle is rich and saturated), it gathers light from a blurred
// studio map and reflects the sharp one through a fresnel term, so the window and the strip
// lights slide over the surface as it bends; clear jellies fade where they are thin and show
// what lies behind; pearl adds a thin-film shimmer that shifts with the viewing angle and
// glitter a field of flakes that each catch the light at their own angle. The shadow pass
// draws the flattened slime in a soft shadow colour that fades with thickness.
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
uniform sampler2D uEnvMap;
uniform sampler2D uEnvBlur;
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
uniform float uJelly;
uniform float uUseEnv;
uniform float uClarity;
uniform float uDensity;
uniform float uGlitter;
uniform float uPearl;
uniform float uEnvIntensity;
uniform float uShadowPass;
uniform vec4 uShadowColor;
uniform float uTransmission;
uniform float uJellyFade;
varying vec3 vWorldPos;
varying vec3 vNormal;
varying vec4 vTangent;
varying vec2 vUv;
varying vec2 vDetailUv;
varying vec4 vColor;
varying float vThickness;

// The studio map is a paraboloid of the upper hemisphere in RGBM; below the horizon the
// mirrored picture is dimmed into the table.
vec3 Env(sampler2D map, vec3 d) {
    vec2 uv = d.xz / (1.0 + abs(d.y)) * 0.5 + 0.5;
    vec4 e = texture2D(map, uv);
    return e.rgb * e.a * 8.0 * mix(0.35, 1.0, smoothstep(-0.2, 0.05, d.y));
}

vec3 Hash3(vec2 p) {
    vec3 q = vec3(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)), dot(p, vec2(419.2, 371.9)));
    return fract(sin(q) * 43758.5453);
}

vec4 Jelly(vec4 albedo, vec3 n, vec3 v, vec3 l) {
    float ndv = clamp(dot(n, v), 0.0, 1.0);
    vec3 r = reflect(-v, n);
    float t = vThickness;
    // Beer-like absorption: how much of the body colour a ray gathers through this much jelly.
    float deep = 1.0 - exp(-t * uDensity);
    vec3 base = albedo.rgb;
    // A blending jelly fades through its colour's alpha (the maker brings a gradient in this
    // way); an opaque one is whole whatever the alpha.
    float cover = uJellyFade > 0.5 ? clamp(albedo.a, 0.0, 1.0) : 1.0;
    // The first of a clear jelly's two passes multiplies what lies behind by the colour the
    // light keeps through this much jelly: a deeper, purer tint where it is thicker.
    if (uTransmission > 0.5) {
        vec3 kept = pow(max(base, vec3(0.02)), vec3(0.6 + 2.2 * deep));
        return vec4(mix(vec3(1.0), kept, uClarity * cover), 1.0);
    }
    vec3 thin = mix(base, vec3(1.0), 0.45);
    vec3 rich = base * mix(vec3(1.0), base, 0.6) * 0.9;
    vec3 body = mix(thin, rich, deep);
    vec3 around = uUseEnv > 0.5 ? Env(uEnvBlur, n) : uAmbient + vec3(0.45);
    float wrap = clamp((dot(n, l) + 0.6) / 1.6, 0.0, 1.0);
    vec3 diffuse = body * (around * 0.75 + uLightColor * wrap * 0.45);
    // Light that went in and comes back out where the jelly is thin: the glowing edge.
    diffuse += base * (1.0 - deep) * 0.35 * (around * 0.5 + uLightColor * 0.5);
    float fresnel = 0.035 + 0.965 * pow(1.0 - ndv, 5.0);
    vec3 sharp = uUseEnv > 0.5 ? Env(uEnvMap, r) : mix(uAmbient, vec3(1.2), clamp(r.y, 0.0, 1.0));
    vec3 broad = uUseEnv > 0.5 ? Env(uEnvBlur, r) : sharp;
    vec3 refl = mix(broad, sharp, clamp(uGlossiness, 0.0, 1.0)) * fresnel * uEnvIntensity;
    vec3 h = normalize(l + v);
    float glint = pow(max(dot(n, h), 0.0), 900.0) * 4.0 + pow(max(dot(n, h), 0.0), 60.0) * 0.12;
    vec3 spec = refl + uLightColor * glint;
    if (uPearl > 0.0) {
        vec3 film = 0.5 + 0.5 * cos(6.2832 * (vec3(0.0, 0.33, 0.67) + (1.0 - ndv) * 1.3 + t * 0.35));
        diffuse = mix(diffuse, diffuse * (0.55 + 0.75 * film), uPearl);
        spec *= mix(vec3(1.0), 0.4 + 1.4 * film, uPearl);
        diffuse += uPearl * 0.12 * film * pow(1.0 - ndv, 2.0);
    }
    // The studio light is bright: a pale body rolls off toward its own colour instead of
    // clipping, so a light picture keeps its pattern and a pale tint its hue.
    float peak = max(diffuse.r, max(diffuse.g, diffuse.b));
    const float knee = 0.75;
    if (peak > knee) diffuse *= (knee + (1.0 - knee) * (1.0 - exp((knee - peak) / (1.0 - knee)))) / peak;
    if (uGlitter > 0.0) {
        // Flakes on a grid over the surface's texture coordinates, so they ride with the
        // goo; each has its own tilt and shows when its mirror angle meets a light.
        vec2 g = vUv * 90.0;
        vec2 cell = floor(g);
        vec3 rnd = Hash3(cell);
        float inFlake = step(length(fract(g) - 0.5 - (rnd.xy - 0.5) * 0.5), 0.28) * step(0.45, rnd.z);
        vec3 fn = normalize(n + (rnd - 0.5) * 1.2);
        vec3 fr = reflect(-v, fn);
        float catchLight = pow(max(dot(fr, l), 0.0), 40.0) * 3.0;
        vec3 env = uUseEnv > 0.5 ? Env(uEnvMap, fr) : vec3(1.0);
        vec3 flakeTint = mix(vec3(1.0), 0.6 + 0.6 * cos(6.2832 * (rnd.zxy + vec3(0.0, 0.33, 0.67))), 0.5);
        spec += inFlake * uGlitter * flakeTint * (catchLight + max(env - vec3(1.0), vec3(0.0)) * 0.5 + 0.08);
    }
    // Clear jelly: it lets the background through, more where it is thin; the rim's
    // reflection does not fade.
    float alpha = mix(1.0, clamp(0.06 + 0.3 * deep, 0.0, 1.0), uClarity);
    alpha = (alpha + (1.0 - alpha) * clamp(fresnel * 1.5, 0.0, 1.0)) * cover;
    return vec4(diffuse * alpha + spec * cover, alpha);
}

void main() {
    if (uShadowPass > 0.5) {
        float a = uShadowColor.a * smoothstep(0.15, 0.9, vThickness);
        gl_FragColor = vec4(uShadowColor.rgb * a, a);
        return;
    }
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
    // not GL's: light whichever side faces the viewer. Jelly seen from behind is the tucked
    // side peeking past the outline: it takes an edge-on normal, so it shines like the rim.
    if (dot(n, v) < 0.0) n = uJelly > 0.5 ? normalize(n - v * dot(n, v) + v * 0.02) : -n;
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
    vec3 l = normalize(uLightDir);
    if (uJelly > 0.5) {
        vec4 c = Jelly(albedo, n, v, l);
        if (uJellyFade > 0.5) emission *= clamp(albedo.a, 0.0, 1.0);
        gl_FragColor = vec4(c.rgb + emission, c.a);
        return;
    }
    float metallic = uMetallic;
    float gloss = uGlossiness;
    if (uUseMetallicMap > 0.5) {
        vec4 mg = texture2D(uMetallicGlossMap, vUv);
        metallic = mg.r;
        gloss = mg.a * uGlossMapScale;
    }
    gloss = clamp(gloss, 0.0, 1.0);
    vec3 h = normalize(l + v);
    float ndl = max(dot(n, l), 0.0);
    float wrapped = clamp((dot(n, l) + 0.35) / 1.35, 0.0, 1.0);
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
    // Fill from the sky above and the ground below, at least a third of the light.
    vec3 fill = max(mix(uAmbient * 0.8, uAmbient * 1.4 + vec3(0.12), n.y * 0.5 + 0.5), vec3(0.3));
    vec3 diffuse = albedo.rgb * (1.0 - metallic) * (fill + uLightColor * wrapped * 0.85);
    float alpha = albedo.a;
    if (uPremultiply > 0.5) {
        // Glass-like: the body fades, the reflections on it do not.
        diffuse *= alpha;
        alpha = alpha + (1.0 - alpha) * clamp(max(specular.r, max(specular.g, specular.b)) + fresnel * gloss, 0.0, 1.0);
    }
    gl_FragColor = vec4(diffuse + specular + env + rim + emission, alpha);
}
)";

// Places UI vertices given in pixels straight into clip space, with no camera or model matrix.
// Dividing by uScreen and mapping 0..1 to -1..1 keeps y pointing up, so (0, 0) is the bottom-left
// corner: on an 800 by 600 screen, (400, 150) becomes (0, -0.5). Neither part of uScreen may be
// zero. Every vertex gets depth 0 and w 1, so depth values cannot order overlapping quads and draw
// order has to. UV and colour pass through unchanged under the varying names the overlay fragment
// shader reads.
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

// Multiplies the texture sample by the interpolated vertex colour, channel by channel, so a white
// texel shows the vertex colour as it is and a white vertex shows the texture as it is. Alpha
// multiplies too: 0.5 in the texture and 0.5 in the vertex give 0.25. The colour is not scaled by
// that alpha here, so the blend state must match how the texture and vertex colours were prepared.
// The precision line is needed because GLSL ES gives fragment floats no default, and the guard
// keeps it away from desktop GLSL.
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
