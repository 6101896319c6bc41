#include "engine/window/UiRenderer.h"

#include <SDL_ttf.h>
#include <epoxy/gl.h>
#include <stb_image.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIWorld.h"
#include "engine/window/GlProgram.h"

namespace vorn {
namespace {

// Per-vertex: screen position, shape-local uv (0..1), colour, shape and fill parameters.
struct Vertex {
    float x, y;
    float u, v;
    float r, g, b, a;
    float shape;  // 0 rect, 1 circle, 2 rounded rect, 3 ring, 4 triangle, 5 glyph (atlas uv)
    float fillMode, fillAmount, fillOrigin;  // fillMode: 0 none, 1 horizontal, 2 vertical, 3 radial
    float cx0, cy0, cx1, cy1;                // clip rectangle in window pixels
};

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aClip;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vClip;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vClip = aClip;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vClip;
uniform sampler2D uAtlas;
out vec4 outColor;
const float PI = 3.14159265;
void main() {
    if (gl_FragCoord.x < vClip.x || gl_FragCoord.y < vClip.y || gl_FragCoord.x > vClip.z || gl_FragCoord.y > vClip.w)
        discard;
    float shape = vShape.x;
    float cover = 1.0;
    vec2 p = vUv * 2.0 - 1.0;
    float aa = fwidth(length(p)) + 1e-4;
    if (shape > 5.5) {
        vec4 t = texture(uAtlas, vUv);
        outColor = vColor * t;
        if (outColor.a <= 0.002) discard;
        return;
    } else if (shape > 4.5) {
        cover = texture(uAtlas, vUv).r;
    } else if (shape > 3.5) {
        cover = step(abs(p.x), (p.y + 1.0) * 0.5);
    } else if (shape > 2.5) {
        float d = length(p);
        cover = smoothstep(1.0, 1.0 - aa, d) * smoothstep(0.7 - aa, 0.7, d);
    } else if (shape > 1.5) {
        vec2 q = abs(p) - vec2(0.7);
        float d = length(max(q, 0.0)) - 0.3;
        cover = smoothstep(aa, -aa, d);
    } else if (shape > 0.5) {
        cover = smoothstep(1.0, 1.0 - aa, length(p));
    }
    float mode = vShape.y, amount = vShape.z, origin = vShape.w;
    if (mode > 2.5) {
        // Radial fill clockwise from the origin side (0 bottom, 1 right, 2 top, 3 left).
        float start = (origin < 0.5) ? -0.5 * PI : (origin < 1.5) ? 0.0 : (origin < 2.5) ? 0.5 * PI : PI;
        float ang = mod(start - atan(p.y, p.x) + 4.0 * PI, 2.0 * PI);
        if (ang > amount * 2.0 * PI) discard;
    } else if (mode > 1.5) {
        float t = origin < 0.5 ? vUv.y : 1.0 - vUv.y;
        if (t > amount) discard;
    } else if (mode > 0.5) {
        float t = origin < 0.5 ? vUv.x : 1.0 - vUv.x;
        if (t > amount) discard;
    }
    outColor = vec4(vColor.rgb, vColor.a * cover);
    if (outColor.a <= 0.002) discard;
}
)";

float ShapeOf(const Sprite* s) {
    if (!s) return 0;
    if (s->shape == "circle") return 1;
    if (s->shape == "roundedRect") return 2;
    if (s->shape == "ring") return 3;
    if (s->shape == "triangle") return 4;
    return 0;
}

// UTF-8 to code points; bad bytes become U+FFFD.
std::vector<uint32_t> Decode(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

}  // namespace

struct UiRenderer::Impl {
    GLuint program = 0, vao = 0, vbo = 0, atlas = 0;
    GLint screenLoc = -1, atlasLoc = -1;
    std::vector<Vertex> vertices;
    int quads = 0, draws = 0;
    // Runs of vertices that share one texture (the glyph atlas or an image's own).
    struct Batch {
        GLuint texture;
        size_t first, count;
    };
    std::vector<Batch> batches;
    GLuint current = 0;
    std::function<unsigned(const Texture*)>* textureName = nullptr;
    std::map<std::string, GLuint> sprites;  // PNG sprites by resource path; 0 = failed

    GLuint SpriteTexture(const std::string& path) {
        if (auto it = sprites.find(path); it != sprites.end()) return it->second;
        GLuint tex = 0;
        // Sprite files stay inside the resources folder.
        if (path.find("..") == std::string::npos && !path.empty() && path.front() != '/') {
            const std::string file = Application::contentPath() + "/resources/" + path;
            int w = 0, h = 0, n = 0;
            stbi_set_flip_vertically_on_load(1);
            if (unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4)) {
                glGenTextures(1, &tex);
                glBindTexture(GL_TEXTURE_2D, tex);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                stbi_image_free(px);
            }
        }
        if (!tex) Log::Warning("sprite image not loaded: " + path);
        sprites[path] = tex;
        return tex;
    }

    void Use(GLuint texture) {
        if (batches.empty() || batches.back().texture != texture) batches.push_back({texture, vertices.size(), 0});
    }

    // Glyph atlas: one R8 page, shelves of glyphs keyed by (pixel size, code point).
    // The rendered surface spans the font's whole height with the baseline at its ascent.
    struct Glyph {
        float u0, v0, u1, v1;
        int w, h, ascent, advance;
    };
    static constexpr int kAtlas = 1024;
    std::map<std::pair<int, uint32_t>, Glyph> glyphs;
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    bool ttfReady = false;

    ~Impl() {
        for (auto& [k, t] : sprites)
            if (t) glDeleteTextures(1, &t);
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (ttfReady) TTF_Quit();
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (atlas) glDeleteTextures(1, &atlas);
        if (program) glDeleteProgram(program);
    }

    TTF_Font* Font(int px, bool bold) {
        auto key = std::make_pair(px, bold);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        const char* path = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        TTF_Font* f = ttfReady ? TTF_OpenFont(path, px) : nullptr;
        if (!f && ttfReady) Log::Warning(std::string("UI font not found: ") + path);
        fonts[key] = f;
        return f;
    }

    const Glyph* GetGlyph(int px, bool bold, uint32_t cp) {
        const int key = px * 2 + (bold ? 1 : 0);
        if (auto it = glyphs.find({key, cp}); it != glyphs.end()) return &it->second;
        TTF_Font* f = Font(px, bold);
        if (!f) return nullptr;
        Glyph g{};
        int minx, maxx, miny, maxy, adv;
        if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) return nullptr;
        g.ascent = TTF_FontAscent(f);
        g.advance = adv;
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
        if (s) {
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            if (conv) {
                g.w = conv->w;
                g.h = conv->h;
                if (shelfX + g.w + 1 > kAtlas) {
                    shelfX = 0;
                    shelfY += shelfH + 1;
                    shelfH = 0;
                }
                if (shelfY + g.h + 1 > kAtlas) {  // full: start over (rare for UI text)
                    glyphs.clear();
                    shelfX = shelfY = shelfH = 0;
                }
                std::vector<uint8_t> alpha(static_cast<size_t>(g.w) * g.h);
                for (int y = 0; y < g.h; ++y)
                    for (int x = 0; x < g.w; ++x)
                        alpha[static_cast<size_t>(y) * g.w + x] =
                            static_cast<const uint8_t*>(conv->pixels)[y * conv->pitch + x * 4 + 3];
                SDL_FreeSurface(conv);
                glBindTexture(GL_TEXTURE_2D, atlas);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX, shelfY, g.w, g.h, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
                g.u0 = static_cast<float>(shelfX) / kAtlas;
                g.v0 = static_cast<float>(shelfY) / kAtlas;
                g.u1 = static_cast<float>(shelfX + g.w) / kAtlas;
                g.v1 = static_cast<float>(shelfY + g.h) / kAtlas;
                shelfX += g.w + 1;
                shelfH = std::max(shelfH, g.h);
            }
        }
        return &glyphs.emplace(std::make_pair(key, cp), g).first->second;
    }

    void Quad(const Vector3 c[4], const Vector2 uv[4], const Color& col, float shape, float mode, float amount,
              float origin) {
        // Corners: bottom-left, top-left, top-right, bottom-right.
        const int order[6] = {0, 1, 2, 0, 2, 3};
        Use(shape > 5.5f ? current : atlas);
        batches.back().count += 6;
        for (int i : order)
            vertices.push_back({c[i].x, c[i].y, uv[i].x, uv[i].y, col.r, col.g, col.b, col.a, shape, mode, amount, origin,
                                clip.xMin(), clip.yMin(), clip.xMax(), clip.yMax()});
        ++quads;
    }

    void DrawImage(Graphic* g) {
        RectTransform* rt = g->rectTransform();
        if (!rt) return;
        Color col = g->effectiveColor();
        if (auto* sel = g->GetComponent<Selectable>(); sel && (!sel->targetGraphic || sel->targetGraphic.get() == g)) {
            const Color t = sel->CurrentTint();
            col = Color(col.r * t.r, col.g * t.g, col.b * t.b, col.a * t.a);
        }
        float shape = 0, mode = 0, amount = 1, origin = 0;
        Vector2 uvMin(0, 0), uvMax(1, 1);
        if (auto* raw = dynamic_cast<RawImage*>(g)) {
            auto* tex = dynamic_cast<const Texture*>(raw->texture.get());
            if (!tex || !textureName || !*textureName) return;
            current = (*textureName)(tex);
            if (!current) return;
            shape = 6;
            uvMin = Vector2(raw->uvRect.xMin(), raw->uvRect.yMin());
            uvMax = Vector2(raw->uvRect.xMax(), raw->uvRect.yMax());
        }
        if (auto* img = dynamic_cast<Image*>(g)) {
            if (Sprite* s = img->sprite.get(); s && !s->texture.empty()) {
                current = SpriteTexture(s->texture);
                if (current) shape = 6;
                col = Color(col.r * s->tint.r, col.g * s->tint.g, col.b * s->tint.b, col.a * s->tint.a);
            } else if (Sprite* s = img->sprite.get()) {
                shape = ShapeOf(s);
                col = Color(col.r * s->tint.r, col.g * s->tint.g, col.b * s->tint.b, col.a * s->tint.a);
            }
            if (img->type == ImageType::Filled) {
                mode = img->fillMethod == FillMethod::Horizontal ? 1 : img->fillMethod == FillMethod::Vertical ? 2 : 3;
                amount = img->fillAmount();
                origin = static_cast<float>(img->fillOrigin);
            }
        }
        Vector3 c[4];
        rt->GetWorldCorners(c);
        const Vector2 uv[4] = {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
        Quad(c, uv, col, shape, mode, amount, origin);
    }

    void DrawText(Text* t) {
        RectTransform* rt = t->rectTransform();
        if (!rt || t->text.empty()) return;
        const Rect r = rt->rect();
        const Color base = t->effectiveColor();
        const auto runs = t->runs();
        // Lines of runs, measured first for alignment.
        struct Line {
            std::vector<const TextRun*> runs;
            float width = 0, ascent = 0, descent = 0;
        };
        std::vector<Line> lines(1);
        for (const TextRun& run : runs) {
            lines.back().runs.push_back(&run);
            const int px = std::max(1, static_cast<int>(std::lround(run.size)));
            if (TTF_Font* f = Font(px, run.bold)) {
                lines.back().ascent = std::max(lines.back().ascent, static_cast<float>(TTF_FontAscent(f)));
                lines.back().descent = std::max(lines.back().descent, static_cast<float>(-TTF_FontDescent(f)));
                for (uint32_t cp : Decode(run.text))
                    if (const Glyph* g = GetGlyph(px, run.bold, cp)) lines.back().width += g->advance;
            }
            if (run.lineBreakAfter) lines.emplace_back();
        }
        float total = 0;
        for (auto& l : lines) {
            if (l.ascent == 0) l.ascent = t->fontSize * 0.8f, l.descent = t->fontSize * 0.2f;
            total += (l.ascent + l.descent) * t->lineSpacing;
        }
        const int a = static_cast<int>(t->alignment);
        const int col = a % 3, row = a / 3;  // 0 upper, 1 middle, 2 lower
        float y = row == 0 ? r.yMax() : row == 1 ? r.center().y + total / 2 : r.yMin() + total;
        const Transform* tr = t->transform();
        for (const Line& l : lines) {
            const float baseline = y - l.ascent;
            float x = col == 0 ? r.xMin() : col == 1 ? r.center().x - l.width / 2 : r.xMax() - l.width;
            for (const TextRun* run : l.runs) {
                const int px = std::max(1, static_cast<int>(std::lround(run->size)));
                Color c = run->color;
                c.a *= base.a / (t->color.a > 0 ? t->color.a : 1);
                for (uint32_t cp : Decode(run->text)) {
                    const Glyph* g = GetGlyph(px, run->bold, cp);
                    if (!g) continue;
                    if (g->w > 0 && g->h > 0) {
                        const float x0 = x, y1 = baseline + g->ascent;
                        const float x1 = x0 + g->w, y0 = y1 - g->h;
                        const Vector3 corners[4] = {tr->TransformPoint({x0, y0, 0}), tr->TransformPoint({x0, y1, 0}),
                                                    tr->TransformPoint({x1, y1, 0}), tr->TransformPoint({x1, y0, 0})};
                        const Vector2 uv[4] = {{g->u0, g->v1}, {g->u0, g->v0}, {g->u1, g->v0}, {g->u1, g->v1}};
                        Quad(corners, uv, c, 5, 0, 1, 0);
                    }
                    x += g->advance;
                }
            }
            y -= (l.ascent + l.descent) * t->lineSpacing;
        }
    }

    Rect clip = Rect(-1e9f, -1e9f, 2e9f, 2e9f);

    // Draw order: parents before children, siblings in order. Masks narrow the clip for
    // their children.
    void Walk(Transform* t) {
        GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) return;
        const Rect saved = clip;
        for (const auto& c : go->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->isLive() || g->effectiveColor().a <= 0) continue;
            if (auto* text = dynamic_cast<Text*>(g))
                DrawText(text);
            else
                DrawImage(g);
        }
        if (auto* mask = go->GetComponent<RectMask2D>(); mask && mask->isLive()) {
            const Rect m = mask->ScreenRect();
            clip = Rect::MinMaxRect(std::max(clip.xMin(), m.xMin()), std::max(clip.yMin(), m.yMin()),
                                    std::min(clip.xMax(), m.xMax()), std::min(clip.yMax(), m.yMax()));
        }
        for (Transform* c : t->children()) Walk(c);
        clip = saved;
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
UiRenderer::~UiRenderer() = default;

int UiRenderer::quadsDrawn() const { return impl_->quads; }
int UiRenderer::drawCalls() const { return impl_->draws; }

bool UiRenderer::Init(std::string* error) {
    Impl& m = *impl_;
    std::string log;
    m.program = LinkProgram(kVertex, kFragment, log);
    if (!m.program) {
        if (error) *error = "UI shaders: " + log;
        return false;
    }
    m.screenLoc = glGetUniformLocation(m.program, "uScreen");
    m.atlasLoc = glGetUniformLocation(m.program, "uAtlas");
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, shape)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, cx0)));
    glBindVertexArray(0);
    glGenTextures(1, &m.atlas);
    glBindTexture(GL_TEXTURE_2D, m.atlas);
    std::vector<uint8_t> zero(static_cast<size_t>(Impl::kAtlas) * Impl::kAtlas, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Impl::kAtlas, Impl::kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m.ttfReady = TTF_WasInit() || TTF_Init() == 0;
    if (!m.ttfReady) Log::Warning(std::string("UI text disabled: ") + TTF_GetError());
    return true;
}

void UiRenderer::Draw(int width, int height) {
    Impl& m = *impl_;
    UIWorld* ui = UIWorld::Find();
    m.vertices.clear();
    m.batches.clear();
    m.quads = m.draws = 0;
    m.textureName = &textureName;
    m.clip = Rect(-1e9f, -1e9f, 2e9f, 2e9f);
    if (!ui || !m.program || width <= 0 || height <= 0) return;
    ui->LayoutAll();
    for (Canvas* c : ui->RootCanvasesInDrawOrder()) m.Walk(c->transform());
    if (m.vertices.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m.program);
    glUniform2f(m.screenLoc, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(m.atlasLoc, 0);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
                 GL_STREAM_DRAW);
    for (const Impl::Batch& b : m.batches) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++m.draws;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace vorn
