// Shader sources. Only what GLSL 3.30 core and GLSL ES 3.00 both accept: in/out, texture(),
// a declared fragment output, no layout qualifiers for attributes (slots are bound at link).
#include "backends/sdl/gl_shaders.h"

namespace backends::sdl::shaders {

// `gl_InstanceID` picks the copy's entry in each array, so a draw may have at most 16 instances.
// The uv transform scales by xy and then shifts by zw: (0.5, 0.5, 0.5, 0) takes uv (1, 1) to (1,
// 0.5). `vNormal` leaves here unnormalized; the fragment shader does that after interpolation.
const char* const kSurfaceVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
// Up to 16 copies of one mesh in one draw, each with its own placement and material values.
uniform mat4 uModels[16];
uniform mat3 uNormalMatrices[16];
uniform vec4 uUvTransforms[16];
uniform vec4 uColors[16];
uniform vec2 uLitGloss[16];
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
flat out vec4 vColor;
flat out vec2 vLitGloss;
void main() {
    vec4 world = uModels[gl_InstanceID] * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vShadow = uShadowMatrix * world;
    vNormal = uNormalMatrices[gl_InstanceID] * aNormal;
    vec4 uvTransform = uUvTransforms[gl_InstanceID];
    vUv = aUv * uvTransform.xy + uvTransform.zw;
    vColor = uColors[gl_InstanceID];
    vLitGloss = uLitGloss[gl_InstanceID];
    gl_Position = uViewProjection * world;
}
)";

// Materials with `vLitGloss.x` below 0.5 return texture times colour, without light or shadow. For
// the rest, shade dims the diffuse and specular parts but not ambient or rim: at strength 0.6 with
// two of four comparisons lit, 1 - 0.6 * (1 - 0.5) leaves 0.7. The map is read only where the
// surface faces the light. Gloss 0 gives no highlight, and gloss 1 an exponent of 64.
// `uLightDirection` is used as it comes, so it must have unit length.
const char* const kSurfaceFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
flat in vec4 vColor;
flat in vec2 vLitGloss;
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
out vec4 fragColor;
// 1 in the light, down to 1 - uShadowStrength in full shade; four bilinear comparisons soften
// the edge. Outside the map everything is lit.
float lightReaching() {
    if (uShadowStrength <= 0.0) return 1.0;
    vec3 c = vShadow.xyz / vShadow.w;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float d = uShadowTexel;
    float s = texture(uShadowMap, c + vec3(-d, -d, 0.0)) + texture(uShadowMap, c + vec3(d, -d, 0.0)) +
              texture(uShadowMap, c + vec3(-d, d, 0.0)) + texture(uShadowMap, c + vec3(d, d, 0.0));
    return 1.0 - uShadowStrength * (1.0 - 0.25 * s);
}
void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    float gloss = vLitGloss.y;
    if (vLitGloss.x < 0.5) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDirection;
    vec3 toEye = normalize(uCameraPosition - vWorld);
    float diffuse = max(dot(n, toLight), 0.0);
    float light = diffuse > 0.0 ? lightReaching() : 1.0;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
    vec3 halfway = normalize(toLight + toEye);
    float specular = pow(max(dot(n, halfway), 0.0), 8.0 + 56.0 * gloss) * gloss * 0.35 * step(0.0, diffuse) * light;
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.18;
    vec3 lit = base.rgb * (ambient + uLightColor * diffuse * light) + vec3(specular + rim);
    fragColor = vec4(min(lit, vec3(1.0)), base.a);
}
)";

// There is no model matrix: positions must already be in the space `uViewProjection` expects. With
// the colour in each vertex too, quads of different placement and tint can share one draw.
const char* const kSpriteVertex = R"(
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// A coverage texture samples as white with its coverage in alpha, so this product gives a text the
// vertex colour, faded by coverage.
const char* const kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Applies the placement before the light's matrix, as the surface shader does with its own
// matrices, so that shadows line up with the drawn meshes.
const char* const kDepthVertex = R"(
in vec3 aPosition;
// Up to 16 copies of one mesh in one draw, one placement each.
uniform mat4 uModels[16];
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (uModels[gl_InstanceID] * vec4(aPosition, 1.0));
}
)";

// The colour is a constant; the depth comes from the rasterized position. No texture is read, so
// transparent texels count as solid here.
const char* const kDepthFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

}  // namespace backends::sdl::shaders
