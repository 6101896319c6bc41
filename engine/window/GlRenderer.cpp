/*
 * Draws a frame of the render world with OpenGL 3.3. For each camera in turn, Render fills a
 * two-slice shadow map, clears the camera's target, turns effects into triangles or mesh
 * instances, and walks one draw list that mixes static batches, effects and plain meshes. GPU
 * copies of meshes, textures and render targets are made on first use, cached by instance id and
 * refreshed when the version or size differs. Init has to succeed first, with the GL context
 * current; until then Render draws nothing. The steps share GL state, such as the depth mask and
 * the active texture unit, so their order matters.
 */
#include "engine/window/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/window/GlProgram.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/ShadowView.h"
#include "engine/render/StaticBatch.h"

#if __has_include(<stb/stb_image_write.h>)
#include <stb/stb_image_write.h>
// Set whichever of the two include paths is found; WritePng tests it and reports failure when
// neither is.
#define VORN_HAVE_STB_WRITE 1
#elif __has_include(<stb_image_write.h>)
#include <stb_image_write.h>
#define VORN_HAVE_STB_WRITE 1
#endif

namespace vorn {
namespace {

// Lit meshes. The shaders are built per variant (texture, shadows, fog mode) with the choices
// made by the preprocessor: software GL runs every branch of a shader for every pixel, so a
// uniform test skips nothing. Diffuse lighting is per vertex (the level's faces are flat, the
// rounded parts finely cut); the shadow map's coordinates, bias and slice offset come from the
// vertex shader too, leaving one shadow tap and the fog per pixel.
const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;  // static batches; white for every other mesh
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uColor;
uniform vec3 uLightDir;
out vec4 vBase;
out float vDiffuse;
#if FOG || SHADOWS
uniform vec3 uCamPos;
out vec3 vView;
#endif
#if TEXTURED
uniform vec4 uUV;
out vec2 vUV;
#endif
#if SHADOWS
// The shadow map's near and far slices side by side, each mapped straight to map coordinates;
// uShadowBias: the depth bias scaled to each slice's box.
uniform mat4 uLightViewProj[2];
uniform vec2 uShadowBias;
out vec3 vLight0;
out vec3 vLight1;
#endif
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vBase = uColor * aColor;
    float ndl = dot(normalize(uNormalMat * aNormal), -uLightDir);
    vDiffuse = max(ndl, 0.0);
#if FOG || SHADOWS
    vView = w.xyz - uCamPos;
#endif
#if TEXTURED
    vUV = aUV * uUV.xy + uUV.zw;
#endif
#if SHADOWS
    float bias = max(0.0025 * (1.0 - ndl), 0.0008);
    vLight0 = (uLightViewProj[0] * w).xyz - vec3(0.0, 0.0, bias * uShadowBias.x);
    vLight1 = (uLightViewProj[1] * w).xyz - vec3(0.0, 0.0, bias * uShadowBias.y);
#endif
    gl_Position = uViewProj * w;
}
)";

// Fragment half of the lit pair. The shadow slice is picked by depth along the camera's forward
// axis, while fog uses the straight distance to the camera. The shadow term scales only the
// directional light, so ambient and emission stay at full strength in shadow. Fog is mixed in last
// and so covers emission too, and alpha passes through it unchanged. The inputs must match the
// outputs of kLitVs under the same definitions, or the variant does not link.
const char* kLitFs = R"(
in vec4 vBase;
in float vDiffuse;
out vec4 frag;
uniform vec3 uEmission;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#if FOG || SHADOWS
in vec3 vView;
#endif
#if TEXTURED
in vec2 vUV;
uniform sampler2D uTex;
#endif
#if SHADOWS
in vec3 vLight0;
in vec3 vLight1;
uniform sampler2DShadow uShadow;
uniform vec3 uCamForward;
uniform float uShadowSplit;  // view depth where the far slice takes over
uniform vec4 uShadowClamp;   // x range each slice's tap stays in (near, far)
uniform vec2 uShadowFade;    // shadow weight = clamp(depth * x + y) * strength: fades out at the end
uniform float uShadowStrength;
#endif
#if FOG
uniform vec3 uFogColor;
uniform vec2 uFog;  // linear: factor = distance * x + y; exponential: x is the density
#endif
void main() {
    vec4 base = vBase;
#if TEXTURED
    base *= texture(uTex, vUV);
#endif
    float light = vDiffuse;
#if SHADOWS
    float depth = dot(vView, uCamForward);
    bool nearSlice = depth < uShadowSplit;
    vec3 p = nearSlice ? vLight0 : vLight1;
    vec2 range = nearSlice ? uShadowClamp.xy : uShadowClamp.zw;
    // One bilinear compare tap (a 2x2-texel soft edge): the fitted map keeps texels small near
    // the player, and shadow taps are the dearest part of a frame on software GL.
    float lit = texture(uShadow, vec3(clamp(p.x, range.x, range.y), p.y, p.z));
    light *= mix(1.0, lit, clamp(depth * uShadowFade.x + uShadowFade.y, 0.0, 1.0) * uShadowStrength);
#endif
    vec3 c = base.rgb * (uAmbient + uLightColor * light) + uEmission;
#if FOG == 1
    c = mix(uFogColor, c, clamp(length(vView) * uFog.x + uFog.y, 0.0, 1.0));
#elif FOG == 2
    c = mix(uFogColor, c, exp(-uFog.x * length(vView)));
#elif FOG == 3
    float fd = uFog.x * length(vView);
    c = mix(uFogColor, c, exp(-fd * fd));
#endif
    frag = vec4(c, base.a);
}
)";

// Built once, without variants, so this pair carries its own version line. The position sits at
// location 0 as in the lit shader, which lets the shadow pass draw with the same vertex arrays
// that Upload sets up.
const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// Writes no colour: the shadow framebuffer has none, and GL stores the depth without help from the
// shader.
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// Effects: unlit, vertex colour times the material's colour and texture, fogged. Additive
// effects fade to nothing in fog instead of to the fog colour.
const char* kFxVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uUV;
#if FOG
uniform vec3 uCamPos;
out vec3 vView;
#endif
out vec2 vUV;
out vec4 vColor;
void main() {
#if FOG
    vView = aPos - uCamPos;
#endif
    vUV = aUV * uUV.xy + uUV.zw;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Emission is scaled by the resulting alpha, so the see-through parts of a texture do not glow.
// The texture is sampled in every variant, which is why an effect without one must have the white
// texture bound.
const char* kFxFs = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 frag;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uEmission;
#if FOG
in vec3 vView;
uniform vec3 uFogColor;
uniform vec2 uFog;
#endif
void main() {
    vec4 c = vColor * uColor * texture(uTex, vUV);
    c.rgb += uEmission * c.a;
#if FOG
    float d = length(vView);
#if FOG == 1
    float f = clamp(d * uFog.x + uFog.y, 0.0, 1.0);
#elif FOG == 2
    float f = exp(-uFog.x * d);
#else
    float f = exp(-(uFog.x * d) * (uFog.x * d));
#endif
#if ADDITIVE
    c.rgb *= f;
#else
    c.rgb = mix(uFogColor, c.rgb, f);
#endif
#endif
    frag = c;
}
)";

// For sources that already begin with their own version line, as the depth pair does.
GLuint Link(const char* vs, const char* fs, std::string& log) { return LinkProgram(vs, fs, log); }

// One variant of a shader pair: the source with its choices as preprocessor definitions.
GLuint LinkVariant(const char* vs, const char* fs, const std::string& defines, std::string& log) {
    // GLSL wants the version line ahead of all other code, so the variant sources leave it out and
    // the definitions go in between. The joined strings are temporaries that live until
    // LinkProgram returns, long enough for the pointers handed to it.
    const std::string head = "#version 330 core\n" + defines;
    return LinkProgram((head + vs).c_str(), (head + fs).c_str(), log);
}

// Fog choices of the shaders: 0 none, else the FogMode.
int FogVariant(const RenderSettingsData& rs) { return rs.fog ? std::clamp((int)rs.fogMode, 1, 3) : 0; }

// The fog's two shader parameters: linear fog as a factor of distance, else the density.
Vector2 FogParams(const RenderSettingsData& rs) {
    // Exponential fog needs only the density; the shader does not read the second value.
    if (FogVariant(rs) != 1) return Vector2(rs.fogDensity, 0);
    // Fog from 10 to 60 gives a span of 50 and the pair (-0.02, 1.2): the factor is 1 at distance
    // 10 (no fog), 0.5 at 35 and 0 at 60 (fog colour only). The lower limit keeps the division
    // finite when the end is not beyond the start.
    const float span = std::max(rs.fogEndDistance - rs.fogStartDistance, 0.0001f);
    return Vector2(-1.0f / span, rs.fogEndDistance / span);
}

// Uniform locations of a lit variant (-1 where the variant has no such uniform: GL ignores it).
struct LitProgram {
    // 0 until the variant has linked; Lit takes that as the sign that it still has to be built.
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMat = -1, color = -1, lightDir = -1, camPos = -1, uv = -1;
    GLint lightViewProj = -1, shadowBias = -1, emission = -1, lightColor = -1, ambient = -1, tex = -1;
    GLint shadow = -1, camForward = -1, shadowSplit = -1, shadowClamp = -1, shadowFade = -1, shadowStrength = -1;
    GLint fogColor = -1, fog = -1;
    unsigned pass = 0;  // the camera pass whose uniforms it holds
};

// The effect shaders' counterpart of LitProgram, with the same use of id and pass. Pass starts at
// 0 while Render raises its counter before the first draw, so a new program is seen as not yet
// filled in.
struct FxProgram {
    GLuint id = 0;
    GLint viewProj = -1, uv = -1, camPos = -1, tex = -1, color = -1, emission = -1, fogColor = -1, fog = -1;
    unsigned pass = 0;
};

// Share of the shadow distance the near slice of the shadow map covers.
constexpr float kNearShadowShare = 0.3f;
// The shadow map stores float depth: software GL then reads each of a tap's four texels as it is,
// where a 24-bit map is unpacked and converted texel by texel on every shaded pixel.
constexpr GLenum kShadowDepthFormat = GL_DEPTH_COMPONENT32F;
// Depth range (metres) the shader's shadow bias was tuned for; other boxes scale it to match.
constexpr float kBiasDepthRange = 140.0f;

static_assert(sizeof(EffectVertex) == 24, "effect vertices are packed as 3 + 2 floats and 4 bytes");

// GL objects of one Mesh. The version is the one last uploaded, and count is the number of indices
// in ebo, which drawLit uses as the limit for sub-mesh ranges.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0, cbo = 0;  // cbo: vertex colours, static batches only
    GLsizei count = 0;
    uint32_t version = 0;
};

// Where one effect's triangles or mesh instances sit in this camera's buffers.
struct EffectRange {
    // Positions in the shared index list for triangles, or in the shared instance list when mesh
    // is set. A count of 0 means there is nothing to draw.
    size_t first = 0, count = 0;
    const Mesh* mesh = nullptr;  // mesh particles: instances, not triangles
};

// GL copy of one Texture2D, with the version of the pixels it was filled from.
struct GpuTexture {
    GLuint tex = 0;
    uint32_t version = 0;
};

// Framebuffer of one RenderTexture. The width and height are those its storage was allocated with,
// so Target can notice a resize.
struct GpuTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
};
}  // namespace

// All GL names and reusable buffers of the renderer. Its methods create or refresh GPU copies on
// demand and change the current GL bindings while doing so, so callers bind what they draw with
// after calling them.
struct GlRenderer::Impl {
    GLuint depth = 0;
    GLint depthModel = -1, depthLightViewProj = -1;
    // Variants by index: lit = textured | shadows << 1 | fog << 2; fx = additive | fog << 1.
    LitProgram lit[16];
    FxProgram fx[8];
    // Compiler and linker messages of all variants, which Init adds to its error text.
    std::string programLog;
    // Number of the camera pass being drawn. A program whose own number differs still holds the
    // uniforms of an earlier pass.
    unsigned pass = 0;
    GLuint fxVao = 0, fxVbo = 0, fxEbo = 0;
    // Bytes allocated for the two streaming buffers, which may be more than the current effects
    // fill.
    size_t fxVboBytes = 0, fxEboBytes = 0;
    // Per-frame work lists, kept so that steady frames reuse their storage.
    std::vector<Camera*> cams;
    // What is drawn one by one: the loose renderers with static batching on, or all of the world's
    // with it off.
    std::vector<Renderer*> renderers;
    DrawList drawList;
    EffectBuffer fxGeometry;
    std::vector<MeshInstance> instances;
    std::vector<EffectRange> ranges;  // parallel to the draw list
    // Staging space for Upload, shared by all meshes and overwritten by each upload.
    std::vector<float> uploadData;
    std::vector<GLuint> uploadIndices;
    // A single white texel, bound wherever a draw has no texture of its own.
    GLuint white = 0;
    // One depth texture holds both slices next to each other, so it is twice as wide as it is
    // high.
    GLuint shadowFbo = 0, shadowTex = 0;
    // Texels per side of one slice, not of the whole texture.
    int shadowSize = 1024;
    StaticBatches batches;
    FarSliceCadence farSlice;
    std::unordered_map<int, GpuMesh> meshes;
    std::unordered_map<int, GpuTexture> textures;
    std::unordered_map<int, GpuTarget> targets;
    bool ready = false;

    // Returns the variant, building it on first use, or null if that fails. The flags and the fog
    // mode form the index: textured, no shadows and fog 2 give 1 | 0 | 8 = 9, and the largest is 1
    // | 2 | 12 = 15, the last slot. The same three choices become the definitions, each given as a
    // number so that the sources can test them with #if.
    LitProgram* Lit(bool textured, bool shadows, int fog) {
        LitProgram& p = lit[(textured ? 1 : 0) | (shadows ? 2 : 0) | fog << 2];
        if (p.id) return &p;
        const std::string defines = std::string("#define TEXTURED ") + (textured ? "1" : "0") + "\n#define SHADOWS " +
                                    (shadows ? "1" : "0") + "\n#define FOG " + std::to_string(fog) + "\n";
        p.id = LinkVariant(kLitVs, kLitFs, defines, programLog);
        if (!p.id) return nullptr;
        auto at = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.model = at("uModel"), p.viewProj = at("uViewProj"), p.normalMat = at("uNormalMat"), p.color = at("uColor");
        p.lightDir = at("uLightDir"), p.camPos = at("uCamPos"), p.uv = at("uUV"), p.lightViewProj = at("uLightViewProj");
        p.shadowBias = at("uShadowBias"), p.emission = at("uEmission"), p.lightColor = at("uLightColor");
        p.ambient = at("uAmbient"), p.tex = at("uTex"), p.shadow = at("uShadow"), p.camForward = at("uCamForward");
        p.shadowSplit = at("uShadowSplit"), p.shadowClamp = at("uShadowClamp"), p.shadowFade = at("uShadowFade");
        p.shadowStrength = at("uShadowStrength"), p.fogColor = at("uFogColor"), p.fog = at("uFog");
        // A sampler's unit is stored in the program, so setting it once here is enough: colour
        // from unit 0, the shadow map from unit 1. The program must be in use for glUniform to
        // reach it.
        glUseProgram(p.id);
        glUniform1i(p.tex, 0);
        glUniform1i(p.shadow, 1);
        return &p;
    }

    // The same scheme as Lit with two choices: additive with fog 2 gives 1 | 4 = 5, and the
    // largest index is 7.
    FxProgram* Fx(bool additive, int fog) {
        FxProgram& p = fx[(additive ? 1 : 0) | fog << 1];
        if (p.id) return &p;
        const std::string defines =
            std::string("#define ADDITIVE ") + (additive ? "1" : "0") + "\n#define FOG " + std::to_string(fog) + "\n";
        p.id = LinkVariant(kFxVs, kFxFs, defines, programLog);
        if (!p.id) return nullptr;
        auto at = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.viewProj = at("uViewProj"), p.uv = at("uUV"), p.camPos = at("uCamPos"), p.tex = at("uTex");
        p.color = at("uColor"), p.emission = at("uEmission"), p.fogColor = at("uFogColor"), p.fog = at("uFog");
        glUseProgram(p.id);
        glUniform1i(p.tex, 0);
        return &p;
    }

    // Returns the GPU copy of a mesh, filling it when it is new or the mesh's version has moved
    // on. With an unchanged version the cached copy comes back and colors is not looked at, so new
    // colours need a new mesh version to show.
    GpuMesh* Upload(const Mesh* m, const std::vector<Color>* colors = nullptr) {
        GpuMesh& g = meshes[m->GetInstanceID()];
        if (g.vao && g.version == m->version()) return &g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
        }
        std::vector<float>& data = uploadData;
        data.clear();
        const size_t n = m->vertices.size();
        // Eight floats a vertex: position, normal and texture coordinate. That makes the stride of
        // 32 bytes and the offsets 0, 12 and 24 used below.
        data.reserve(n * 8);
        for (size_t i = 0; i < n; ++i) {
            const Vector3 p = m->vertices[i];
            // Normals and texture coordinates may be fewer than the vertices; the rest get an
            // upward normal and coordinate zero.
            const Vector3 nr = i < m->normals.size() ? m->normals[i] : Vector3::up;
            const Vector2 t = i < m->uv.size() ? m->uv[i] : Vector2::zero;
            data.insert(data.end(), {p.x, p.y, p.z, nr.x, nr.y, nr.z, t.x, t.y});
        }
        // A triangle with a bad index collapses in place, so sub-mesh ranges keep their offsets.
        std::vector<GLuint>& idx = uploadIndices;
        idx.clear();
        // Leaves out a trailing partial triangle: 7 indices give 7 / 3 * 3 = 6.
        const size_t tris = m->triangles.size() / 3 * 3;
        for (size_t i = 0; i < tris; i += 3) {
            const int a = m->triangles[i], b = m->triangles[i + 1], c = m->triangles[i + 2];
            // The signs are tested before the casts, as a negative index would turn into a huge
            // size_t. With 4 vertices, the triangle (1, 2, 7) is stored as (0, 0, 0), which covers
            // no pixels.
            const bool ok = a >= 0 && b >= 0 && c >= 0 && (size_t)a < n && (size_t)b < n && (size_t)c < n;
            idx.insert(idx.end(), {ok ? (GLuint)a : 0u, ok ? (GLuint)b : 0u, ok ? (GLuint)c : 0u});
        }
        // The vertex array records the element buffer bound while it is current, and each
        // attribute pointer records the array buffer bound at that moment. So the array is bound
        // first, and the colour buffer only after the three pointers into vbo are set.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(GLuint), idx.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, (void*)0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (void*)12);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, (void*)24);
        // Colours are taken only when there is one for each vertex. A mesh without them leaves
        // attribute 3 switched off and reads the constant white that Render sets.
        if (colors && colors->size() == n) {
            if (!g.cbo) glGenBuffers(1, &g.cbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.cbo);
            glBufferData(GL_ARRAY_BUFFER, n * sizeof(Color), colors->data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Color), nullptr);
        }
        // Unbound so that a later element buffer binding does not end up in this mesh's vertex
        // array.
        glBindVertexArray(0);
        g.count = (GLsizei)idx.size();
        g.version = m->version();
        return &g;
    }

    // This camera's effect triangles into the streaming buffers (grown, never shrunk).
    void UploadEffects() {
        // Bound first because the element buffer binding below belongs to the current vertex
        // array.
        glBindVertexArray(fxVao);
        const size_t vb = fxGeometry.vertices.size() * sizeof(EffectVertex);
        const size_t ib = fxGeometry.indices.size() * sizeof(uint32_t);
        glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
        // Grows to at least double: with 1000 bytes held, a need of 1200 makes it 2000, and a need
        // of 5000 makes it 5000.
        if (vb > fxVboBytes) fxVboBytes = std::max(vb, fxVboBytes * 2);
        // Asking for storage anew, even at the same size, lets the driver hand out fresh memory
        // instead of waiting for earlier draws that still read the old contents.
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)fxVboBytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)vb, fxGeometry.vertices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fxEbo);
        if (ib > fxEboBytes) fxEboBytes = std::max(ib, fxEboBytes * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)fxEboBytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, (GLsizeiptr)ib, fxGeometry.indices.data());
    }

    // Returns the framebuffer for a render texture, creating it on first use and giving it new
    // storage when the size has changed. The GL names stay the same through a resize, and the old
    // picture is lost. An incomplete framebuffer is logged and still returned.
    GpuTarget* Target(const RenderTexture* rt) {
        GpuTarget& t = targets[rt->GetInstanceID()];
        if (t.fbo && t.w == rt->width() && t.h == rt->height()) return &t;
        if (!t.fbo) {
            glGenFramebuffers(1, &t.fbo);
            glGenTextures(1, &t.color);
            glGenRenderbuffers(1, &t.depth);
        }
        t.w = rt->width();
        t.h = rt->height();
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.w, t.h);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Warning("render texture '" + rt->name() + "' is incomplete on this GPU");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return &t;
    }

    // The shadow map at `size` texels per side (reallocated when the window asks for another).
    void ShadowMapSize(int size) {
        // The test on shadowTex covers the time before the texture exists, when the default size
        // alone would look like a match.
        if (size == shadowSize && shadowTex) return;
        shadowSize = size;
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        // Only the storage is replaced: filters, compare mode and the attachment to shadowFbo stay
        // with the texture. A size of 1024 makes a map of 2048 by 1024.
        glTexImage2D(GL_TEXTURE_2D, 0, kShadowDepthFormat, size * 2, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    }

    // Frees the GPU copy of one mesh; an id that was never uploaded is ignored. Render calls it
    // for the meshes that the static batches have given up.
    void ReleaseMesh(int id) {
        auto it = meshes.find(id);
        if (it == meshes.end()) return;
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        if (it->second.cbo) glDeleteBuffers(1, &it->second.cbo);
        meshes.erase(it);
    }

    // Returns the GL texture for a Texture2D, uploading the pixels when it is new or its version
    // has changed. The filter and wrap modes are read only during an upload, so a change to them
    // shows at the next one. Leaves the texture bound on the active unit after an upload.
    GLuint Texture2DName(const Texture2D* tx) {
        GpuTexture& g = textures[tx->GetInstanceID()];
        if (g.tex && g.version == tx->version()) return g.tex;
        if (!g.tex) glGenTextures(1, &g.tex);
        const auto& px = tx->pixels();
        glBindTexture(GL_TEXTURE_2D, g.tex);
        // Rows follow each other without padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tx->width(), tx->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        const bool point = tx->filterMode == FilterMode::Point;
        // Needed by the mipmapped minification filter chosen for every mode but Point; without a
        // full chain GL would treat such a texture as incomplete.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        const GLint wrap = tx->wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.version = tx->version();
        return g.tex;
    }
};

// Makes no GL calls, so a renderer can be created before there is a context; Init does the GL
// work.
GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

// Deletes the GL objects, for which the context must still be current. Without a completed Init it
// makes no GL calls at all.
GlRenderer::~GlRenderer() {
    if (!impl_->ready) return;
    for (auto& [id, m] : impl_->meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        if (m.cbo) glDeleteBuffers(1, &m.cbo);
    }
    for (auto& [id, t] : impl_->textures) glDeleteTextures(1, &t.tex);
    for (auto& [id, t] : impl_->targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    glDeleteTextures(1, &impl_->white);
    glDeleteTextures(1, &impl_->shadowTex);
    glDeleteFramebuffers(1, &impl_->shadowFbo);
    for (const LitProgram& p : impl_->lit) glDeleteProgram(p.id);
    for (const FxProgram& p : impl_->fx) glDeleteProgram(p.id);
    glDeleteProgram(impl_->depth);
    glDeleteVertexArrays(1, &impl_->fxVao);
    glDeleteBuffers(1, &impl_->fxVbo);
    glDeleteBuffers(1, &impl_->fxEbo);
    // Undoes the call at the end of Init, as nothing here will draw the effects' geometry any
    // more.
    RenderWorld::SetGeometryEnabled(false);
}

// Builds the shaders, the white texture, the shadow map and the effect buffers, in that order.
// Stops at the first step that fails, fills in error if one was given, and returns false with
// ready still unset, so Render keeps drawing nothing.
bool GlRenderer::Init(std::string* error) {
    std::string log;
    // epoxy gives the version as major times ten plus minor, so 33 is OpenGL 3.3.
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 is not available (have " + std::to_string(epoxy_gl_version()) + ")";
        return false;
    }
    // Every variant is built up front: a broken one shows here, not mid-game.
    impl_->depth = Link(kDepthVs, kDepthFs, log);
    bool built = impl_->depth != 0;
    for (int fog = 0; fog < 4; ++fog) {
        // Bit 0 of v stands for the texture and bit 1 for shadows, so v = 2 is shadows without a
        // texture. Since && stops at the first false, nothing more is built after a failure and
        // the log ends with the variant that broke.
        for (int v = 0; v < 4; ++v) built = built && impl_->Lit(v & 1, v & 2, fog);
        for (int additive = 0; additive < 2; ++additive) built = built && impl_->Fx(additive, fog);
    }
    if (!built) {
        if (error) *error = "shader build failed: " + log + impl_->programLog;
        return false;
    }
    impl_->depthModel = glGetUniformLocation(impl_->depth, "uModel");
    impl_->depthLightViewProj = glGetUniformLocation(impl_->depth, "uLightViewProj");
    // All four bytes are 255, so the texel is opaque white whatever the byte order.
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &impl_->white);
    glBindTexture(GL_TEXTURE_2D, impl_->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    // The default minification filter expects mipmaps; this texture has none and would count as
    // incomplete with it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &impl_->shadowTex);
    glBindTexture(GL_TEXTURE_2D, impl_->shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, kShadowDepthFormat, impl_->shadowSize * 2, impl_->shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    // With the compare mode below, linear filtering blends the results of four depth comparisons
    // rather than the depths themselves, which gives the soft edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The shader's sampler2DShadow needs this mode. With LEQUAL a tap returns 1, lit, where the
    // point is no farther from the light than the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &impl_->shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, impl_->shadowTex, 0);
    // The framebuffer has no colour attachment, and OpenGL 3.3 calls it incomplete unless drawing
    // and reading of colour are switched off. Both settings belong to the framebuffer, so once is
    // enough.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        if (error) *error = "the shadow map framebuffer is incomplete";
        return false;
    }
    glGenVertexArrays(1, &impl_->fxVao);
    glGenBuffers(1, &impl_->fxVbo);
    glGenBuffers(1, &impl_->fxEbo);
    // Sets up the effect vertex layout once. UploadEffects later replaces the storage of these
    // same buffers, and since their names do not change, the pointers recorded here stay valid.
    glBindVertexArray(impl_->fxVao);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->fxVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl_->fxEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, uv));
    glEnableVertexAttribArray(2);
    // Four bytes read as fractions, so 255 arrives in the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, color));
    glBindVertexArray(0);
    // Set only after everything exists, since Render, TextureName and the destructor go by it.
    impl_->ready = true;
    // From now on effects simulate their particles and record their trails.
    RenderWorld::SetGeometryEnabled(true);
    return true;
}

// GL name for any texture, creating or refreshing the copy as needed. Null and kinds other than
// the two below give the white texture. Before Init has made that texture, the result is 0.
unsigned GlRenderer::TextureName(const Texture* t) {
    if (!t || !impl_->ready) return impl_->white;
    if (auto* rt = dynamic_cast<const RenderTexture*>(t)) return impl_->Target(rt)->color;
    if (auto* tx = dynamic_cast<const Texture2D*>(t)) return impl_->Texture2DName(tx);
    return impl_->white;
}

// Clears the window to black without needing Init. The depth clear obeys the depth mask, which
// Render leaves switched on.
void GlRenderer::RenderEmpty(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws all cameras, then the overlay, into a window of the given size in pixels. It leaves the
// window's framebuffer bound with the viewport over the whole window.
void GlRenderer::Render(RenderWorld& world, int width, int height) {
    // Reset ahead of the ready check, so the counts read 0 when nothing is drawn.
    drawCalls_ = 0;
    shadowDrawCalls_ = 0;
    if (!impl_->ready) return;
    Impl& I = *impl_;
    std::vector<Camera*>& cams = I.cams;
    // A copy, so that sorting does not disturb the world's own list.
    cams.assign(world.cameras.begin(), world.cameras.end());
    // Cameras with render textures first, then by depth (insertion sort: stable, no allocation).
    auto before = [](Camera* a, Camera* b) {
        // Texture cameras come first so that their pictures are finished when a window camera
        // shows them. A window camera of depth 5, another of depth -1 and a texture camera of
        // depth 10 are drawn as 10, -1, 5.
        if ((a->targetTexture() != nullptr) != (b->targetTexture() != nullptr)) return a->targetTexture() != nullptr;
        return a->depth < b->depth;
    };
    for (size_t i = 1; i < cams.size(); ++i)
        for (size_t j = i; j > 0 && before(cams[j], cams[j - 1]); --j) std::swap(cams[j], cams[j - 1]);

    const RenderSettingsData& rs = world.settings;
    Light* sun = world.MainLight();
    // Without a main light the colour stays black, so this direction adds nothing and only ambient
    // and emission light the scene.
    Vector3 lightDir = Vector3(0.3f, -1, 0.4f).normalized();
    Color lightColor = Color::black;
    bool shadows = false;
    if (sun) {
        lightDir = sun->transform()->forward();
        lightColor = sun->color * sun->intensity;
        shadows = sun->shadows != LightShadows::None;
    }
    // Still level geometry draws as a few merged batches; the rest goes one by one.
    std::vector<Renderer*>& renderers = I.renderers;
    static const std::vector<const StaticBatch*> kNoBatches;
    if (staticBatching) {
        I.batches.Update(world.renderers);
        renderers.assign(I.batches.loose().begin(), I.batches.loose().end());
    } else {
        // Batches left from when batching was on are dropped, and the line below the branch
        // collects their released meshes in both cases.
        I.batches.Clear();
        renderers.assign(world.renderers.begin(), world.renderers.end());
    }
    // Done before any draw of the frame, so the cache no longer holds entries for batch meshes
    // that are gone.
    for (int id : I.batches.TakeReleasedMeshes()) I.ReleaseMesh(id);
    const std::vector<const StaticBatch*>& batches = staticBatching ? I.batches.batches() : kNoBatches;

    glVertexAttrib4f(3, 1, 1, 1, 1);  // the vertex colour of meshes without one
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Depth clears obey this mask as well, so it must be on before the shadow map and the cameras'
    // targets are cleared.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // authored meshes may be open or wound either way
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The first camera that draws to the window clears all of it; later ones clear only their own
    // rectangle, if at all, and so can draw on top.
    bool windowCleared = false;
    for (Camera* cam : cams) {
        // Rounded primitives drawn small take a coarser version (Mesh::DetailLevel: the outline
        // stays within about a pixel): vertices and triangle set-up are the serial part of a
        // frame on software GL. Sized by the bounds' diameter in pixels of this view.
        const float viewHeight = cam->pixelRect().height;
        const Vector3 eye = cam->transform()->position();
        // For a perspective camera this holds at a distance of one metre, and detail divides by
        // the real distance. A view 1080 pixels high at 90 degrees gives 540; bounds with extents
        // (1, 1, 1) have a diagonal of about 3.46, so at 10 metres they measure about 187 pixels.
        // An orthographic camera of size 5 gives 108 at every distance.
        const float pixelsPerMetre =
            cam->orthographic ? viewHeight / std::max(2.0f * cam->orthographicSize, 1e-3f)
                              : viewHeight / std::max(2.0f * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad), 1e-3f);
        auto coarsened = [](const Mesh* m, float size) {
            const Mesh* c = m->Coarse(Mesh::DetailLevel(size));
            return c ? c : m;
        };
        auto detail = [&](const Mesh* m, const Bounds& b) {
            // Meshes without coarser versions skip the size estimate.
            if (!m->coarse()) return m;
            float size = 2.0f * b.extents.magnitude() * pixelsPerMetre;
            // The lower limit avoids a division by zero when the camera sits at the centre of the
            // bounds.
            if (!cam->orthographic) size /= std::max((b.center - eye).magnitude(), 1e-3f);
            return coarsened(m, size);
        };
        // Shadow map over the part of this camera's view that shows shadows, in two slices (near
        // and far) side by side; only casters inside a slice's box are drawn into it (the rest
        // would be clipped away anyway).
        Matrix4x4 lightVP[2] = {Matrix4x4::identity, Matrix4x4::identity};
        // Both stay 0 without shadows; useLit checks the shadows flag itself before it picks a
        // variant that reads them.
        float split = 0, shadowReach = 0;
        float biasScale[2] = {1, 1};
        if (shadows) {
            I.ShadowMapSize(vorn::ShadowMapSize(width, height, shadowResolution));
            glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
            // With a shadow distance of 100, the near slice covers 0 to 30 and the far slice 30 to
            // 100. Both get the same number of texels, so shadows near the camera are finer.
            split = shadowDistance * kNearShadowShare;
            // The far slice's picture may serve two frames (FarSliceCadence); only what is redrawn
            // is cleared.
            const int casterSet = staticBatching ? 1 : 2;
            // Keep and Drawn are given the same kinds of values, so a picture is judged by what it
            // was drawn with. The caster set tells frames with static batching from frames without
            // it.
            const bool keepFar = I.farSlice.Keep(*cam, lightDir, split, shadowDistance, I.shadowSize, casterSet);
            glViewport(0, 0, I.shadowSize * 2, I.shadowSize);
            glEnable(GL_SCISSOR_TEST);
            // glClear ignores the viewport but obeys the scissor. At size 1024 a kept far slice
            // leaves only the left 1024 texels to clear, otherwise all 2048.
            glScissor(0, 0, I.shadowSize * (keepFar ? 1 : 2), I.shadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            glUseProgram(I.depth);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes stored depths away from the light, more so on steep faces. Together with the
            // bias in the lit vertex shader this keeps a surface from shadowing itself.
            glPolygonOffset(1.5f, 3.0f);
            for (int slice = 0; slice < 2; ++slice) {
            const bool kept = slice == 1 && keepFar;
            // A kept far slice has to be read with the box it was drawn with: a newly fitted one
            // would put the old picture's shadows in the wrong place.
            const ShadowView sv = slice == 0 ? FitShadowView(*cam, lightDir, 0, split, I.shadowSize)
                                  : kept     ? I.farSlice.box()
                                             : FitShadowView(*cam, lightDir, split, shadowDistance, I.shadowSize);
            lightVP[slice] = sv.viewProj;
            if (slice == 1) shadowReach = sv.distance;
            // Map depth runs from 0 to 1 over the box, so a fixed bias would grow in metres with
            // the range. A range of 140 gives a scale of 1, 280 gives 0.5 and 70 gives 2, which
            // keeps the bias at the same length in metres.
            biasScale[slice] = kBiasDepthRange / std::max(sv.depthRange, 1.0f);
            // Leaves only after the matrix, reach and bias scale are set, because the lit draws
            // need them for a kept slice too.
            if (kept) {
                I.farSlice.Kept();
                continue;
            }
            if (slice == 1) I.farSlice.Drawn(sv, *cam, lightDir, I.shadowSize, casterSet);
            // The near slice goes to the left half of the map and the far one to the right; mapVP
            // below relies on the same layout.
            glViewport(slice * I.shadowSize, 0, I.shadowSize, I.shadowSize);
            glUniformMatrix4fv(I.depthLightViewProj, 1, GL_FALSE, &sv.viewProj.m[0][0]);
            const auto lightPlanes = GeometryUtility::CalculateFrustumPlanes(sv.viewProj);
            // Draws a whole mesh in one call, as depth does not depend on the sub-meshes'
            // materials. The vertex array is bound after Upload, which leaves none bound when it
            // fills a mesh.
            auto cast = [&](const Mesh* m, const Matrix4x4& model, const std::vector<Color>* colors) {
                GpuMesh* g = I.Upload(m, colors);
                glUniformMatrix4fv(I.depthModel, 1, GL_FALSE, &model.m[0][0]);
                glBindVertexArray(g->vao);
                glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
                ++shadowDrawCalls_;
            };
            for (const StaticBatch* b : batches)
                if (b->castShadows && GeometryUtility::TestPlanesAABB(lightPlanes, b->bounds))
                    cast(b->mesh.get(), Matrix4x4::identity, &b->colors);
            for (Renderer* r : renderers) {
                const Mesh* m = r->mesh();
                // Renderers without a mesh, or with an empty one, cast nothing.
                if (!m || !r->castShadows || m->vertices.empty()) continue;
                const Bounds b = r->bounds();
                if (!GeometryUtility::TestPlanesAABB(lightPlanes, b)) continue;
                // Casters are cut by their size in the map's texels: its slices are coarser
                // than the screen, so a caster needs no finer outline than its shadow shows.
                const Mesh* lod = m->coarse() ? coarsened(m, 2.0f * b.extents.magnitude() / std::max(sv.texel, 1e-6f)) : m;
                // With a texel of 0.05 metres, a caster whose bounds measure 2 metres across is 40
                // texels wide, and that picks its detail level here.
                cast(lod, r->transform()->localToWorldMatrix(), nullptr);
            }
            }
            // Off again before the camera's draws, whose depths must not be shifted.
            glDisable(GL_POLYGON_OFFSET_FILL);
        } else {
            I.farSlice.Forget();  // what the map held is not this moment's once shadows are back
        }

        const Rect pr = cam->pixelRect();
        if (RenderTexture* rt = cam->targetTexture()) {
            // Target may bind other framebuffers while it builds this one; as an argument it has
            // run before the bind takes effect.
            glBindFramebuffer(GL_FRAMEBUFFER, I.Target(rt)->fbo);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (!windowCleared) {
                // The whole window rather than the camera's rectangle, so areas that no camera
                // covers are black instead of holding old contents.
                glViewport(0, 0, width, height);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                windowCleared = true;
            }
        }
        glViewport((GLint)pr.x, (GLint)pr.y, (GLsizei)pr.width, (GLsizei)pr.height);
        // Limits the clears below to the camera's rectangle, which the viewport alone would not
        // do.
        glEnable(GL_SCISSOR_TEST);
        glScissor((GLint)pr.x, (GLint)pr.y, (GLsizei)pr.width, (GLsizei)pr.height);
        Color clear = cam->backgroundColor;
        // A skybox is drawn as one flat colour. With fog on it is the fog colour, so distant
        // objects fade into the background without a visible outline.
        if (cam->clearFlags == CameraClearFlags::Skybox) clear = rs.fog ? rs.fogColor : Color(0.56f, 0.71f, 0.88f, 1);
        if (cam->clearFlags == CameraClearFlags::Skybox || cam->clearFlags == CameraClearFlags::SolidColor) {
            glClearColor(clear.r, clear.g, clear.b, clear.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam->clearFlags == CameraClearFlags::Depth) {
            // Keeps the colours already there and draws on top of them. Any clear flag not handled
            // here clears nothing.
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);

        // Applied right to left: world to camera, then camera to clip space.
        const Matrix4x4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
        const Vector3 camPos = cam->transform()->position();
        I.drawList.Build(renderers, *cam, &batches);
        const std::vector<DrawItem>& items = I.drawList.items();

        // Effects build their triangles for this camera, all into one upload.
        CameraView view;
        view.position = camPos;
        view.right = cam->transform()->right();
        view.up = cam->transform()->up();
        view.forward = cam->transform()->forward();
        // Emptied for every camera, since the triangles are built for the camera's position and
        // axes.
        I.fxGeometry.Clear();
        I.instances.clear();
        // One entry per draw item, with a count of 0 for items that are not effects.
        I.ranges.assign(items.size(), EffectRange{});
        // Room for the most every effect can draw, so a bigger burst later needs no new memory.
        size_t most = 0;
        for (const DrawItem& d : items)
            if (d.renderer && d.renderer->buildsGeometry()) most += d.renderer->maxGeometryVertices();
        // A total of 400 vertices gives room for 1200 indices and 100 instances.
        if (I.fxGeometry.vertices.capacity() < most) {
            I.fxGeometry.vertices.reserve(most);
            I.fxGeometry.indices.reserve(most * 3);
        }
        if (I.instances.capacity() < most / 4) I.instances.reserve(most / 4);
        for (size_t k = 0; k < items.size(); ++k) {
            Renderer* r = items[k].renderer;
            if (!r || !r->buildsGeometry()) continue;
            const size_t firstInstance = I.instances.size();
            // An effect made of mesh particles adds to the instance list and returns its mesh;
            // null means that it builds triangles instead. If the list grows from 10 to 25, the
            // range is first 10, count 15.
            if (const Mesh* im = r->MeshInstances(I.instances)) {
                I.ranges[k] = {firstInstance, I.instances.size() - firstInstance, im};
                continue;
            }
            // Taken before building, so the difference afterwards is this effect's share of the
            // common index list.
            const size_t first = I.fxGeometry.indices.size();
            r->BuildGeometry(view, I.fxGeometry);
            I.ranges[k] = {first, I.fxGeometry.indices.size() - first, nullptr};
        }
        // One upload for all effects of the camera. When it is skipped, every triangle range has a
        // count of 0 and the draw loop passes over it.
        if (!I.fxGeometry.indices.empty()) I.UploadEffects();

        // This pass's values, given to each variant the first time it draws in the pass.
        ++I.pass;
        const int fog = FogVariant(rs);
        const Vector2 fogParams = FogParams(rs);
        const Vector3 fogColor(rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
        const Vector3 camForward = cam->transform()->forward();
        // Each slice's light clip space straight to its half of the map: x to [0, 0.5] or
        // [0.5, 1], y and z to [0, 1].
        Matrix4x4 mapVP[2];
        for (int slice = 0; slice < 2; ++slice) {
            glm::mat4 toMap(1.0f);
            // For the far slice x = -1 becomes -0.25 + 0.75 = 0.5 and x = 1 becomes 1; for the
            // near slice they become 0 and 0.5. Matrices are stored by column, so the offsets go
            // into column 3.
            toMap[0][0] = 0.25f, toMap[1][1] = 0.5f, toMap[2][2] = 0.5f;
            toMap[3] = glm::vec4(0.25f + 0.5f * slice, 0.5f, 0.5f, 1.0f);
            mapVP[slice] = Matrix4x4(toMap * lightVP[slice].m);
        }
        // A tap stays a texel inside its own slice, so its filter does not reach the other one.
        const float texel = 0.5f / (float)I.shadowSize;
        // Shadows fade over the last fifth of their reach. A reach of 50 gives a span of 10 and a
        // weight of 5 - depth / 10, which is 1 up to a depth of 40 and 0 from 50 on.
        const float fadeSpan = std::max(shadowReach * 0.2f, 0.001f);
        // Puts the matching lit variant in use, with this pass's values in it. There is no null
        // check because Init has built every variant and failed otherwise.
        auto useLit = [&](bool textured, bool receive) -> LitProgram* {
            LitProgram* p = I.Lit(textured, shadows && receive, fog);
            glUseProgram(p->id);
            // Uniforms stay in a program when another one is used, so each variant needs them only
            // once per pass.
            if (p->pass == I.pass) return p;
            p->pass = I.pass;
            glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
            glUniform3f(p->lightDir, lightDir.x, lightDir.y, lightDir.z);
            glUniform3f(p->lightColor, lightColor.r, lightColor.g, lightColor.b);
            glUniform3f(p->ambient, rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
            glUniform3f(p->camPos, camPos.x, camPos.y, camPos.z);
            glUniform3f(p->fogColor, fogColor.x, fogColor.y, fogColor.z);
            glUniform2f(p->fog, fogParams.x, fogParams.y);
            // Both matrices go in one call as 32 floats in a row, so Matrix4x4 must hold nothing
            // but its 16.
            glUniformMatrix4fv(p->lightViewProj, 2, GL_FALSE, &mapVP[0].m[0][0]);
            glUniform2f(p->shadowBias, biasScale[0], biasScale[1]);
            glUniform3f(p->camForward, camForward.x, camForward.y, camForward.z);
            glUniform1f(p->shadowSplit, split);
            // At size 1024 one texel of the 2048-wide map is about 0.00049, so the near slice's
            // taps stay between 0.00049 and 0.49951 and the far slice's between 0.50049 and
            // 0.99951.
            glUniform4f(p->shadowClamp, texel, 0.5f - texel, 0.5f + texel, 1.0f - texel);
            glUniform2f(p->shadowFade, -1.0f / fadeSpan, shadowReach / fadeSpan);
            glUniform1f(p->shadowStrength, sun ? Mathf::Clamp01(sun->shadowStrength) : 0.0f);
            return p;
        };
        // The same as useLit for effects. Colour, emission and texture placement differ by
        // material and are set at each draw.
        auto useFx = [&](bool additive) -> FxProgram* {
            FxProgram* p = I.Fx(additive, fog);
            glUseProgram(p->id);
            if (p->pass == I.pass) return p;
            p->pass = I.pass;
            glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
            glUniform3f(p->camPos, camPos.x, camPos.y, camPos.z);
            glUniform3f(p->fogColor, fogColor.x, fogColor.y, fogColor.z);
            glUniform2f(p->fog, fogParams.x, fogParams.y);
            return p;
        };
        // The shadow map stays on unit 1 for the whole pass. Unit 0 is then made active again, so
        // the texture binds and uploads during the draws do not replace it.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, I.shadowTex);
        glActiveTexture(GL_TEXTURE0);

        // Wholly past the shadows' reach, a draw's shadow weight is zero on every pixel: the
        // variant without the map draws the same picture without its tap.
        auto withinShadows = [&](const Bounds& b) {
            // Depth of the corner of the bounds nearest to the camera. Looking along z, a centre
            // 60 ahead with an extent of 5 gives 55; with a reach of 50 the draw takes the variant
            // without shadows.
            const float nearest = Vector3::Dot(b.center - camPos, camForward) -
                                  (std::fabs(camForward.x) * b.extents.x + std::fabs(camForward.y) * b.extents.y +
                                   std::fabs(camForward.z) * b.extents.z);
            return nearest < shadowReach;
        };
        // Used by draw items that come without a material.
        static const Material fallback;
        // The texture a material draws with: none (0) for plain colours.
        auto textureOf = [&](const Material* mat) -> GLuint {
            const Texture* tex = mat->mainTexture();
            if (!tex) return 0;
            // A camera must not sample the texture it is drawing into, as GL leaves the result
            // undefined; such a material shows white instead.
            if (auto* own = dynamic_cast<const RenderTexture*>(tex); own && own == cam->targetTexture()) return I.white;
            return TextureName(tex);
        };
        // Opaque plain colours draw without blending (their alpha is 1): blending reads back
        // every pixel. Textured ones keep it for their texture's alpha, as effects do.
        auto bindMaterial = [&](GLint emission, GLint uv, const Material* mat, GLuint tex, bool effect) {
            const Color e = mat->emissionColor();
            glUniform3f(emission, e.r, e.g, e.b);
            const Vector2 sc = mat->mainTextureScale(), o = mat->mainTextureOffset();
            glUniform4f(uv, sc.x, sc.y, o.x, o.y);
            glBindTexture(GL_TEXTURE_2D, tex ? tex : I.white);
            // Transparent draws test depth but leave it for what lies behind them.
            const bool transparent = mat->transparent();
            glDepthMask(transparent ? GL_FALSE : GL_TRUE);
            if (transparent || effect || tex) {
                glEnable(GL_BLEND);
                // Additive adds the colour weighted by alpha to what is there; otherwise the
                // background is also dimmed by one minus alpha.
                glBlendFunc(GL_SRC_ALPHA, mat->blendMode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glDisable(GL_BLEND);
            }
        };
        auto drawLit = [&](LitProgram* p, const Matrix4x4& model, const Color& color, GpuMesh* g,
                           const SubMeshDescriptor& sub) {
            // The inverse transpose keeps normals at right angles to their faces under uneven
            // scale: stretching x by 2 halves the normal's x. The shader normalises the result.
            const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model.m)));
            glUniformMatrix4fv(p->model, 1, GL_FALSE, &model.m[0][0]);
            glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, &normalMat[0][0]);
            glUniform4f(p->color, color.r, color.g, color.b, color.a);
            glBindVertexArray(g->vao);
            // Cuts a sub-mesh off at the end of the index buffer: with 90 indices, a range of 60
            // starting at 60 draws 30. A range that starts at or past the end draws nothing.
            const GLsizei count = std::min<GLsizei>(sub.indexCount, g->count - sub.indexStart);
            if (count > 0)
                glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, (void*)(sub.indexStart * sizeof(GLuint)));
            ++drawCalls_;
        };

        // Keeps the order of the draw list, in which an item is a static batch, an effect or a
        // plain mesh. The batch case comes first because an item may have no renderer.
        for (size_t k = 0; k < items.size(); ++k) {
            const DrawItem& d = items[k];
            Renderer* r = d.renderer;
            const Material* mat = d.material ? d.material : &fallback;
            // Found before the material is bound, as it can upload a texture and change the
            // binding.
            const GLuint tex = textureOf(mat);
            if (d.batch) {
                const Mesh* m = d.batch->mesh.get();
                GpuMesh* g = I.Upload(m, &d.batch->colors);
                LitProgram* p = useLit(tex != 0, d.batch->receiveShadows && withinShadows(d.batch->bounds));
                bindMaterial(p->emission, p->uv, mat, tex, false);
                // Drawn with the identity matrix, so a batch's vertices must already be in world
                // space.
                drawLit(p, Matrix4x4::identity, mat->color(), g, m->GetSubMesh(0));
                continue;
            }
            if (r->buildsGeometry()) {
                const EffectRange range = I.ranges[k];
                if (range.count == 0) continue;
                if (const Mesh* instanceMesh = range.mesh) {
                    LitProgram* p = useLit(tex != 0, r->receiveShadows);
                    bindMaterial(p->emission, p->uv, mat, tex, true);
                    GpuMesh* g = I.Upload(instanceMesh);
                    const SubMeshDescriptor all = instanceMesh->GetSubMesh(0);
                    for (size_t i = range.first; i < range.first + range.count; ++i) {
                        const MeshInstance& in = I.instances[i];
                        // The program and material are set once for all particles, and each one
                        // then gets its own matrix, tint and draw call: 40 particles cost 40
                        // calls.
                        drawLit(p, Matrix4x4::TRS(in.position, in.rotation, in.scale), mat->color() * in.color, g, all);
                    }
                    continue;
                }
                const bool additive = mat->blendMode == BlendMode::Additive;
                FxProgram* p = useFx(additive);
                bindMaterial(p->emission, p->uv, mat, tex, true);
                const Color c = mat->color();
                // Set apart from bindMaterial because lit draws pass their colour through drawLit.
                // Effect vertices are in world space already, so there is no model matrix.
                glUniform4f(p->color, c.r, c.g, c.b, c.a);
                glBindVertexArray(I.fxVao);
                // The last argument is an offset in bytes: a range starting at index 300 begins at
                // byte 1200.
                glDrawElements(GL_TRIANGLES, (GLsizei)range.count, GL_UNSIGNED_INT,
                               (void*)(range.first * sizeof(uint32_t)));
                ++drawCalls_;
                continue;
            }
            const Bounds bounds = r->bounds();
            // From here on m is the version chosen for this view, so the sub-mesh range below is
            // read from the mesh actually uploaded and not from the full one.
            const Mesh* m = detail(r->mesh(), bounds);
            GpuMesh* g = I.Upload(m);
            LitProgram* p = useLit(tex != 0, r->receiveShadows && withinShadows(bounds));
            bindMaterial(p->emission, p->uv, mat, tex, false);
            drawLit(p, r->transform()->localToWorldMatrix(), mat->color(), g, m->GetSubMesh(d.subMesh));
        }
        // The last draw may have left blending or depth writes off. The next camera's shadow and
        // depth clears need the mask on, and afterCamera starts from known state.
        glEnable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Skipped for texture cameras, so the callback always runs with the window's framebuffer
        // bound.
        if (afterCamera && !cam->targetTexture()) afterCamera(*cam);
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // With no window camera in the list, the window is still cleared, so the overlay does not land
    // on old contents.
    if (!windowCleared) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The last camera may have left a smaller viewport or one for a texture; the overlay needs the
    // full window.
    glViewport(0, 0, width, height);
    if (overlay) overlay(width, height);
}

// Blocks until GL has carried out every command issued so far.
void GlRenderer::Finish() { glFinish(); }

// Copies the window's pixels into rgba, four bytes each and bottom row first, as GL delivers them.
// An empty size returns false and leaves rgba alone.
bool GlRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    // The cast comes first so that the product is computed in size_t; 1920 by 1080 gives 8294400
    // bytes.
    rgba.assign((size_t)width * height * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

// Writes pixels laid out as ReadPixels returns them. Gives false for a buffer too small for the
// size, for a failed write, or in a build without stb.
bool GlRenderer::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
#ifdef VORN_HAVE_STB_WRITE
    if (rgba.size() < (size_t)width * height * 4) return false;
    // PNG rows run from the top down while GL's run from the bottom up. This is a global setting
    // of stb and stays on for later writes.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
#else
    Log::Error("this build cannot write PNG files (no stb)");
    return false;
#endif
}

}  // namespace vorn
