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
#define VORN_HAVE_STB_WRITE 1
#elif __has_include(<stb_image_write.h>)
#include <stb_image_write.h>
#define VORN_HAVE_STB_WRITE 1
#endif

namespace vorn {
namespace {

const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;  // static batches; white for every other mesh
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uUV;
uniform mat4 uLightViewProj[2];  // the shadow map's near and far slices
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vVertexColor;
out vec4 vLight0;
out vec4 vLight1;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vVertexColor = aColor;
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUV = aUV * uUV.xy + uUV.zw;
    vLight0 = uLightViewProj[0] * w;
    vLight1 = uLightViewProj[1] * w;
    gl_Position = uViewProj * w;
}
)";

const char* kLitFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vVertexColor;
in vec4 vLight0;
in vec4 vLight1;
out vec4 frag;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform int uTextured;  // untextured materials skip the (costly in software) filtered fetch
uniform sampler2DShadow uShadow;
uniform int uShadows;
uniform float uShadowStrength;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFog;  // density, start, end
// Two slices of the view side by side in one map: the near one (crisp, around the player)
// and the far one, picked by view depth; shadows fade out towards the far one's end. Both
// projections come from the vertex shader: a per-pixel pick of a matrix is slow on software GL.
uniform vec3 uCamForward;
uniform vec3 uShadowRange;  // split depth, fade start, end
uniform vec2 uShadowBias;   // per slice: the depth bias scaled to its box, the same in metres
float Shadow(vec3 n) {
    float depth = dot(vWorld - uCamPos, uCamForward);
    if (depth >= uShadowRange.z) return 1.0;
    int slice = depth < uShadowRange.x ? 0 : 1;
    vec4 l = slice == 0 ? vLight0 : vLight1;
    vec3 p = l.xyz / l.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return 1.0;
    float bias = max(0.0025 * (1.0 - dot(n, -uLightDir)), 0.0008) * uShadowBias[slice];
    vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
    // The tap stays inside its own slice of the map.
    vec2 uv = vec2((clamp(p.x, texel.x * 2.0, 1.0 - texel.x * 2.0) + float(slice)) * 0.5, p.y);
    // One bilinear compare tap (a 2x2-texel soft edge): the fitted map keeps texels small near
    // the player, and shadow taps are the dearest part of a frame on software GL.
    float lit = texture(uShadow, vec3(uv, p.z - bias));
    float fade = clamp((depth - uShadowRange.y) / max(uShadowRange.z - uShadowRange.y, 0.001), 0.0, 1.0);
    return mix(1.0, lit, uShadowStrength * (1.0 - fade));
}
void main() {
    vec4 base = uColor * vVertexColor;
    if (uTextured == 1) base *= texture(uTex, vUV);
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, -uLightDir), 0.0);
    float sh = (uShadows == 1 && ndl > 0.0) ? Shadow(n) : 1.0;
    vec3 c = base.rgb * (uAmbient + uLightColor * ndl * sh) + uEmission;
    if (uFogMode > 0) {
        float d = length(vWorld - uCamPos);
        float f = uFogMode == 1 ? clamp((uFog.z - d) / max(uFog.z - uFog.y, 0.0001), 0.0, 1.0)
                : uFogMode == 2 ? exp(-uFog.x * d) : exp(-(uFog.x * d) * (uFog.x * d));
        c = mix(uFogColor, c, f);
    }
    frag = vec4(c, base.a);
}
)";

const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// Effects: unlit, vertex colour times the material's colour and texture, fogged. Additive
// effects fade to nothing in fog instead of to the fog colour.
const char* kFxVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uUV;
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;
void main() {
    vWorld = aPos;
    vUV = aUV * uUV.xy + uUV.zw;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFxFs = R"(#version 330 core
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
out vec4 frag;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uAdditive;
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFog;
void main() {
    vec4 c = vColor * uColor * texture(uTex, vUV);
    c.rgb += uEmission * c.a;
    if (uFogMode > 0) {
        float d = length(vWorld - uCamPos);
        float f = uFogMode == 1 ? clamp((uFog.z - d) / max(uFog.z - uFog.y, 0.0001), 0.0, 1.0)
                : uFogMode == 2 ? exp(-uFog.x * d) : exp(-(uFog.x * d) * (uFog.x * d));
        c.rgb = uAdditive == 1 ? c.rgb * f : mix(uFogColor, c.rgb, f);
    }
    frag = c;
}
)";

GLuint Link(const char* vs, const char* fs, std::string& log) { return LinkProgram(vs, fs, log); }

// Share of the shadow distance the near slice of the shadow map covers.
constexpr float kNearShadowShare = 0.3f;
// Depth range (metres) the shader's shadow bias was tuned for; other boxes scale it to match.
constexpr float kBiasDepthRange = 140.0f;

static_assert(sizeof(EffectVertex) == 24, "effect vertices are packed as 3 + 2 floats and 4 bytes");

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0, cbo = 0;  // cbo: vertex colours, static batches only
    GLsizei count = 0;
    uint32_t version = 0;
};

// Where one effect's triangles or mesh instances sit in this camera's buffers.
struct EffectRange {
    size_t first = 0, count = 0;
    const Mesh* mesh = nullptr;  // mesh particles: instances, not triangles
};

struct GpuTexture {
    GLuint tex = 0;
    uint32_t version = 0;
};

struct GpuTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
};

void Uniform(GLuint p, const char* n, const Matrix4x4& m) { glUniformMatrix4fv(glGetUniformLocation(p, n), 1, GL_FALSE, &m.m[0][0]); }
void Uniform(GLuint p, const char* n, const Vector3& v) { glUniform3f(glGetUniformLocation(p, n), v.x, v.y, v.z); }
void Uniform(GLuint p, const char* n, const Color& c) { glUniform4f(glGetUniformLocation(p, n), c.r, c.g, c.b, c.a); }
void Uniform(GLuint p, const char* n, int v) { glUniform1i(glGetUniformLocation(p, n), v); }
void Uniform(GLuint p, const char* n, float v) { glUniform1f(glGetUniformLocation(p, n), v); }

}  // namespace

struct GlRenderer::Impl {
    GLuint lit = 0, depth = 0, fx = 0;
    GLuint fxVao = 0, fxVbo = 0, fxEbo = 0;
    size_t fxVboBytes = 0, fxEboBytes = 0;
    // Per-frame work lists, kept so that steady frames reuse their storage.
    std::vector<Camera*> cams;
    std::vector<Renderer*> renderers;
    DrawList drawList;
    EffectBuffer fxGeometry;
    std::vector<MeshInstance> instances;
    std::vector<EffectRange> ranges;  // parallel to the draw list
    std::vector<float> uploadData;
    std::vector<GLuint> uploadIndices;
    GLuint white = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 1024;
    StaticBatches batches;
    std::unordered_map<int, GpuMesh> meshes;
    std::unordered_map<int, GpuTexture> textures;
    std::unordered_map<int, GpuTarget> targets;
    bool ready = false;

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
        data.reserve(n * 8);
        for (size_t i = 0; i < n; ++i) {
            const Vector3 p = m->vertices[i];
            const Vector3 nr = i < m->normals.size() ? m->normals[i] : Vector3::up;
            const Vector2 t = i < m->uv.size() ? m->uv[i] : Vector2::zero;
            data.insert(data.end(), {p.x, p.y, p.z, nr.x, nr.y, nr.z, t.x, t.y});
        }
        // A triangle with a bad index collapses in place, so sub-mesh ranges keep their offsets.
        std::vector<GLuint>& idx = uploadIndices;
        idx.clear();
        const size_t tris = m->triangles.size() / 3 * 3;
        for (size_t i = 0; i < tris; i += 3) {
            const int a = m->triangles[i], b = m->triangles[i + 1], c = m->triangles[i + 2];
            const bool ok = a >= 0 && b >= 0 && c >= 0 && (size_t)a < n && (size_t)b < n && (size_t)c < n;
            idx.insert(idx.end(), {ok ? (GLuint)a : 0u, ok ? (GLuint)b : 0u, ok ? (GLuint)c : 0u});
        }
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
        if (colors && colors->size() == n) {
            if (!g.cbo) glGenBuffers(1, &g.cbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.cbo);
            glBufferData(GL_ARRAY_BUFFER, n * sizeof(Color), colors->data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Color), nullptr);
        }
        glBindVertexArray(0);
        g.count = (GLsizei)idx.size();
        g.version = m->version();
        return &g;
    }

    // This camera's effect triangles into the streaming buffers (grown, never shrunk).
    void UploadEffects() {
        glBindVertexArray(fxVao);
        const size_t vb = fxGeometry.vertices.size() * sizeof(EffectVertex);
        const size_t ib = fxGeometry.indices.size() * sizeof(uint32_t);
        glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
        if (vb > fxVboBytes) fxVboBytes = std::max(vb, fxVboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)fxVboBytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)vb, fxGeometry.vertices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fxEbo);
        if (ib > fxEboBytes) fxEboBytes = std::max(ib, fxEboBytes * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)fxEboBytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, (GLsizeiptr)ib, fxGeometry.indices.data());
    }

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
        if (size == shadowSize && shadowTex) return;
        shadowSize = size;
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size * 2, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    }

    void ReleaseMesh(int id) {
        auto it = meshes.find(id);
        if (it == meshes.end()) return;
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        if (it->second.cbo) glDeleteBuffers(1, &it->second.cbo);
        meshes.erase(it);
    }

    GLuint Texture2DName(const Texture2D* tx) {
        GpuTexture& g = textures[tx->GetInstanceID()];
        if (g.tex && g.version == tx->version()) return g.tex;
        if (!g.tex) glGenTextures(1, &g.tex);
        const auto& px = tx->pixels();
        glBindTexture(GL_TEXTURE_2D, g.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tx->width(), tx->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        const bool point = tx->filterMode == FilterMode::Point;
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

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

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
    glDeleteProgram(impl_->lit);
    glDeleteProgram(impl_->depth);
    glDeleteProgram(impl_->fx);
    glDeleteVertexArrays(1, &impl_->fxVao);
    glDeleteBuffers(1, &impl_->fxVbo);
    glDeleteBuffers(1, &impl_->fxEbo);
    RenderWorld::SetGeometryEnabled(false);
}

bool GlRenderer::Init(std::string* error) {
    std::string log;
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 is not available (have " + std::to_string(epoxy_gl_version()) + ")";
        return false;
    }
    impl_->lit = Link(kLitVs, kLitFs, log);
    impl_->depth = Link(kDepthVs, kDepthFs, log);
    impl_->fx = Link(kFxVs, kFxFs, log);
    if (!impl_->lit || !impl_->depth || !impl_->fx) {
        if (error) *error = "shader build failed: " + log;
        return false;
    }
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &impl_->white);
    glBindTexture(GL_TEXTURE_2D, impl_->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &impl_->shadowTex);
    glBindTexture(GL_TEXTURE_2D, impl_->shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, impl_->shadowSize * 2, impl_->shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &impl_->shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, impl_->shadowTex, 0);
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
    glBindVertexArray(impl_->fxVao);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->fxVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl_->fxEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, color));
    glBindVertexArray(0);
    impl_->ready = true;
    // From now on effects simulate their particles and record their trails.
    RenderWorld::SetGeometryEnabled(true);
    return true;
}

unsigned GlRenderer::TextureName(const Texture* t) {
    if (!t || !impl_->ready) return impl_->white;
    if (auto* rt = dynamic_cast<const RenderTexture*>(t)) return impl_->Target(rt)->color;
    if (auto* tx = dynamic_cast<const Texture2D*>(t)) return impl_->Texture2DName(tx);
    return impl_->white;
}

void GlRenderer::RenderEmpty(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::Render(RenderWorld& world, int width, int height) {
    drawCalls_ = 0;
    shadowDrawCalls_ = 0;
    if (!impl_->ready) return;
    Impl& I = *impl_;
    std::vector<Camera*>& cams = I.cams;
    cams.assign(world.cameras.begin(), world.cameras.end());
    // Cameras with render textures first, then by depth (insertion sort: stable, no allocation).
    auto before = [](Camera* a, Camera* b) {
        if ((a->targetTexture() != nullptr) != (b->targetTexture() != nullptr)) return a->targetTexture() != nullptr;
        return a->depth < b->depth;
    };
    for (size_t i = 1; i < cams.size(); ++i)
        for (size_t j = i; j > 0 && before(cams[j], cams[j - 1]); --j) std::swap(cams[j], cams[j - 1]);

    const RenderSettingsData& rs = world.settings;
    Light* sun = world.MainLight();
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
        I.batches.Clear();
        renderers.assign(world.renderers.begin(), world.renderers.end());
    }
    for (int id : I.batches.TakeReleasedMeshes()) I.ReleaseMesh(id);
    const std::vector<const StaticBatch*>& batches = staticBatching ? I.batches.batches() : kNoBatches;

    glVertexAttrib4f(3, 1, 1, 1, 1);  // the vertex colour of meshes without one
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // authored meshes may be open or wound either way
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    bool windowCleared = false;
    for (Camera* cam : cams) {
        // Shadow map over the part of this camera's view that shows shadows, in two slices (near
        // and far) side by side; only casters inside a slice's box are drawn into it (the rest
        // would be clipped away anyway).
        Matrix4x4 lightVP[2] = {Matrix4x4::identity, Matrix4x4::identity};
        float split = 0, shadowReach = 0;
        float biasScale[2] = {1, 1};
        if (shadows) {
            I.ShadowMapSize(vorn::ShadowMapSize(width, height, shadowResolution));
            glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
            glViewport(0, 0, I.shadowSize * 2, I.shadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            glUseProgram(I.depth);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 3.0f);
            split = shadowDistance * kNearShadowShare;
            for (int slice = 0; slice < 2; ++slice) {
            const ShadowView sv = slice == 0 ? FitShadowView(*cam, lightDir, 0, split, I.shadowSize)
                                             : FitShadowView(*cam, lightDir, split, shadowDistance, I.shadowSize);
            lightVP[slice] = sv.viewProj;
            if (slice == 1) shadowReach = sv.distance;
            biasScale[slice] = kBiasDepthRange / std::max(sv.depthRange, 1.0f);
            glViewport(slice * I.shadowSize, 0, I.shadowSize, I.shadowSize);
            Uniform(I.depth, "uLightViewProj", sv.viewProj);
            const auto lightPlanes = GeometryUtility::CalculateFrustumPlanes(sv.viewProj);
            auto cast = [&](const Mesh* m, const Matrix4x4& model, const std::vector<Color>* colors) {
                GpuMesh* g = I.Upload(m, colors);
                Uniform(I.depth, "uModel", model);
                glBindVertexArray(g->vao);
                glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
                ++shadowDrawCalls_;
            };
            for (const StaticBatch* b : batches)
                if (b->castShadows && GeometryUtility::TestPlanesAABB(lightPlanes, b->bounds))
                    cast(b->mesh.get(), Matrix4x4::identity, &b->colors);
            for (Renderer* r : renderers) {
                const Mesh* m = r->mesh();
                if (!m || !r->castShadows || m->vertices.empty()) continue;
                if (!GeometryUtility::TestPlanesAABB(lightPlanes, r->bounds())) continue;
                cast(m, r->transform()->localToWorldMatrix(), nullptr);
            }
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
        }

        const Rect pr = cam->pixelRect();
        if (RenderTexture* rt = cam->targetTexture()) {
            glBindFramebuffer(GL_FRAMEBUFFER, I.Target(rt)->fbo);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (!windowCleared) {
                glViewport(0, 0, width, height);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                windowCleared = true;
            }
        }
        glViewport((GLint)pr.x, (GLint)pr.y, (GLsizei)pr.width, (GLsizei)pr.height);
        glEnable(GL_SCISSOR_TEST);
        glScissor((GLint)pr.x, (GLint)pr.y, (GLsizei)pr.width, (GLsizei)pr.height);
        Color clear = cam->backgroundColor;
        if (cam->clearFlags == CameraClearFlags::Skybox) clear = rs.fog ? rs.fogColor : Color(0.56f, 0.71f, 0.88f, 1);
        if (cam->clearFlags == CameraClearFlags::Skybox || cam->clearFlags == CameraClearFlags::SolidColor) {
            glClearColor(clear.r, clear.g, clear.b, clear.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam->clearFlags == CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);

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
        I.fxGeometry.Clear();
        I.instances.clear();
        I.ranges.assign(items.size(), EffectRange{});
        // Room for the most every effect can draw, so a bigger burst later needs no new memory.
        size_t most = 0;
        for (const DrawItem& d : items)
            if (d.renderer && d.renderer->buildsGeometry()) most += d.renderer->maxGeometryVertices();
        if (I.fxGeometry.vertices.capacity() < most) {
            I.fxGeometry.vertices.reserve(most);
            I.fxGeometry.indices.reserve(most * 3);
        }
        if (I.instances.capacity() < most / 4) I.instances.reserve(most / 4);
        for (size_t k = 0; k < items.size(); ++k) {
            Renderer* r = items[k].renderer;
            if (!r || !r->buildsGeometry()) continue;
            const size_t firstInstance = I.instances.size();
            if (const Mesh* im = r->MeshInstances(I.instances)) {
                I.ranges[k] = {firstInstance, I.instances.size() - firstInstance, im};
                continue;
            }
            const size_t first = I.fxGeometry.indices.size();
            r->BuildGeometry(view, I.fxGeometry);
            I.ranges[k] = {first, I.fxGeometry.indices.size() - first, nullptr};
        }
        if (!I.fxGeometry.indices.empty()) I.UploadEffects();

        auto setFog = [&](GLuint p) {
            Uniform(p, "uCamPos", camPos);
            Uniform(p, "uFogMode", rs.fog ? (int)rs.fogMode : 0);
            Uniform(p, "uFogColor", Vector3(rs.fogColor.r, rs.fogColor.g, rs.fogColor.b));
            Uniform(p, "uFog", Vector3(rs.fogDensity, rs.fogStartDistance, rs.fogEndDistance));
        };
        glUseProgram(I.fx);
        Uniform(I.fx, "uViewProj", viewProj);
        Uniform(I.fx, "uTex", 0);
        setFog(I.fx);
        glUseProgram(I.lit);
        Uniform(I.lit, "uViewProj", viewProj);
        glUniformMatrix4fv(glGetUniformLocation(I.lit, "uLightViewProj"), 2, GL_FALSE, &lightVP[0].m[0][0]);
        Uniform(I.lit, "uCamForward", cam->transform()->forward());
        Uniform(I.lit, "uLightDir", lightDir);
        Uniform(I.lit, "uLightColor", Vector3(lightColor.r, lightColor.g, lightColor.b));
        Uniform(I.lit, "uAmbient", Vector3(rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b));
        setFog(I.lit);
        Uniform(I.lit, "uShadowStrength", sun ? Mathf::Clamp01(sun->shadowStrength) : 0.0f);
        Uniform(I.lit, "uShadowRange", Vector3(split, shadowReach * 0.8f, shadowReach));
        glUniform2f(glGetUniformLocation(I.lit, "uShadowBias"), biasScale[0], biasScale[1]);
        Uniform(I.lit, "uTex", 0);
        Uniform(I.lit, "uShadow", 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, I.shadowTex);
        glActiveTexture(GL_TEXTURE0);
        GLuint program = I.lit;

        static const Material fallback;
        auto bindMaterial = [&](GLuint p, const Material* mat) {
            const Color e = mat->emissionColor();
            Uniform(p, "uEmission", Vector3(e.r, e.g, e.b));
            const Vector2 s = mat->mainTextureScale(), o = mat->mainTextureOffset();
            glUniform4f(glGetUniformLocation(p, "uUV"), s.x, s.y, o.x, o.y);
            const Texture* tex = mat->mainTexture();
            GLuint name = tex ? TextureName(tex) : I.white;
            if (p == I.lit) Uniform(p, "uTextured", tex ? 1 : 0);
            if (auto* own = dynamic_cast<const RenderTexture*>(tex); own && own == cam->targetTexture()) name = I.white;
            glBindTexture(GL_TEXTURE_2D, name);
            // Transparent draws test depth but leave it for what lies behind them.
            const bool transparent = mat->transparent();
            glDepthMask(transparent ? GL_FALSE : GL_TRUE);
            glBlendFunc(GL_SRC_ALPHA, mat->blendMode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        };
        auto drawLit = [&](const Matrix4x4& model, const Color& color, GpuMesh* g, const SubMeshDescriptor& sub,
                           bool receive) {
            const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model.m)));
            Uniform(I.lit, "uModel", model);
            glUniformMatrix3fv(glGetUniformLocation(I.lit, "uNormalMat"), 1, GL_FALSE, &normalMat[0][0]);
            Uniform(I.lit, "uColor", color);
            Uniform(I.lit, "uShadows", shadows && receive ? 1 : 0);
            glBindVertexArray(g->vao);
            const GLsizei count = std::min<GLsizei>(sub.indexCount, g->count - sub.indexStart);
            if (count > 0)
                glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, (void*)(sub.indexStart * sizeof(GLuint)));
            ++drawCalls_;
        };

        for (size_t k = 0; k < items.size(); ++k) {
            const DrawItem& d = items[k];
            Renderer* r = d.renderer;
            const Material* mat = d.material ? d.material : &fallback;
            if (d.batch) {
                if (program != I.lit) glUseProgram(program = I.lit);
                const Mesh* m = d.batch->mesh.get();
                GpuMesh* g = I.Upload(m, &d.batch->colors);
                bindMaterial(I.lit, mat);
                drawLit(Matrix4x4::identity, mat->color(), g, m->GetSubMesh(0), d.batch->receiveShadows);
                continue;
            }
            if (r->buildsGeometry()) {
                const EffectRange range = I.ranges[k];
                if (range.count == 0) continue;
                if (const Mesh* instanceMesh = range.mesh) {
                    if (program != I.lit) glUseProgram(program = I.lit);
                    bindMaterial(I.lit, mat);
                    GpuMesh* g = I.Upload(instanceMesh);
                    const SubMeshDescriptor all = instanceMesh->GetSubMesh(0);
                    for (size_t i = range.first; i < range.first + range.count; ++i) {
                        const MeshInstance& in = I.instances[i];
                        drawLit(Matrix4x4::TRS(in.position, in.rotation, in.scale), mat->color() * in.color, g, all,
                                r->receiveShadows);
                    }
                    continue;
                }
                if (program != I.fx) glUseProgram(program = I.fx);
                bindMaterial(I.fx, mat);
                Uniform(I.fx, "uColor", mat->color());
                Uniform(I.fx, "uAdditive", mat->blendMode == BlendMode::Additive ? 1 : 0);
                glBindVertexArray(I.fxVao);
                glDrawElements(GL_TRIANGLES, (GLsizei)range.count, GL_UNSIGNED_INT,
                               (void*)(range.first * sizeof(uint32_t)));
                ++drawCalls_;
                continue;
            }
            if (program != I.lit) glUseProgram(program = I.lit);
            const Mesh* m = r->mesh();
            GpuMesh* g = I.Upload(m);
            bindMaterial(I.lit, mat);
            drawLit(r->transform()->localToWorldMatrix(), mat->color(), g, m->GetSubMesh(d.subMesh), r->receiveShadows);
        }
        glDepthMask(GL_TRUE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (afterCamera && !cam->targetTexture()) afterCamera(*cam);
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!windowCleared) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glViewport(0, 0, width, height);
    if (overlay) overlay(width, height);
}

void GlRenderer::Finish() { glFinish(); }

bool GlRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    rgba.assign((size_t)width * height * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

bool GlRenderer::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
#ifdef VORN_HAVE_STB_WRITE
    if (rgba.size() < (size_t)width * height * 4) return false;
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
#else
    Log::Error("this build cannot write PNG files (no stb)");
    return false;
#endif
}

}  // namespace vorn
