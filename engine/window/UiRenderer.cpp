/*
 * Turns the UI's canvases into textured, coloured quads and draws them with OpenGL. Both draw
 * calls lay out the UI, walk its canvases depth first while carrying fade and clip state, and
 * append six vertices per quad to one list. Consecutive quads that need the same texture and
 * shader variant form a batch, and Submit uploads the list and draws the batches in order, so
 * later quads cover earlier ones. Glyphs and image files are loaded into textures during the walk
 * and cached. Init must succeed first; until then both draw calls return without drawing.
 */
#include "engine/window/UiRenderer.h"

#include <SDL_ttf.h>
#include <epoxy/gl.h>
#include <stb_image.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/render/Camera.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIWorld.h"
#include "engine/window/GlProgram.h"

namespace vorn {
namespace {

// Per-vertex: screen position, shape-local uv (0..1), colour, shape and fill parameters.
struct Vertex {
    // Window pixels with z at 0 for overlay canvases, world coordinates for world-space ones.
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float shape;  // 0 rect, 1 circle, 2 rounded rect, 3 ring, 4 triangle, 5 glyph (atlas uv)
    float fillMode, fillAmount, fillOrigin;  // fillMode: 0 none, 1 horizontal, 2 vertical, 3 radial
    // Repeated on all six vertices of a quad, so quads under different masks can share a draw
    // call.
    float cx0, cy0, cx1, cy1;                // clip rectangle in window pixels
    float halfW, halfH, radius, pad;         // rounded rectangles: half size and corner radius, local units
};

// Has no version line of its own: Init puts it in front together with the defines, since GLSL
// wants it before any other code. The flat outputs are the same across a quad and need no
// interpolation.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aClip;
layout(location = 5) in vec4 aExtra;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vClip;
flat out vec4 vExtra;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vClip = aClip;
    vExtra = aExtra;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// One fragment shader per kind of quad, the choices made by the preprocessor: software GL
// runs every branch of a shader for every pixel, so one shader for all shapes paid for two
// texture reads, the rounded corners, the ring and the radial fill on every pixel of the UI.
//   SHAPE: 0 rect, 1 circle, 2 rounded rect, 3 ring, 4 triangle, 5 glyph (atlas coverage),
//          6 image (its own texture; fills do not apply)
//   FILL: the fill modes (horizontal, vertical, radial); CLIP: a mask's rectangle is in force.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vClip;
flat in vec4 vExtra;
uniform sampler2D uAtlas;
out vec4 outColor;
const float PI = 3.14159265;
void main() {
#if CLIP
    if (gl_FragCoord.x < vClip.x || gl_FragCoord.y < vClip.y || gl_FragCoord.x > vClip.z || gl_FragCoord.y > vClip.w)
        discard;
#endif
#if SHAPE == 6
    outColor = vColor * texture(uAtlas, vUv);
#else
    float cover = 1.0;
    vec2 p = vUv * 2.0 - 1.0;
#if SHAPE == 5
    cover = texture(uAtlas, vUv).r;
#elif SHAPE == 4
    cover = step(abs(p.x), (p.y + 1.0) * 0.5);
#elif SHAPE == 3
    float aa = fwidth(length(p)) + 1e-4;
    float d = length(p);
    cover = smoothstep(1.0, 1.0 - aa, d) * smoothstep(0.7 - aa, 0.7, d);
#elif SHAPE == 2
    // Corners of a fixed radius in the rectangle's own units, whatever its proportions.
    vec2 hs = max(vExtra.xy, vec2(1e-4));
    float r = min(vExtra.z, min(hs.x, hs.y));
    vec2 q = abs(p * hs) - (hs - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float w = fwidth(d) + 1e-4;
    cover = smoothstep(w * 0.5, -w * 0.5, d);
#elif SHAPE == 1
    float aa = fwidth(length(p)) + 1e-4;
    cover = smoothstep(1.0, 1.0 - aa, length(p));
#endif
#if FILL
    float mode = vShape.y, amount = vShape.z, origin = vShape.w;
    if (mode > 2.5) {
        // Radial fill clockwise from the origin side (0 bottom, 1 right, 2 top, 3 left).
        float start = (origin < 0.5) ? -0.5 * PI : (origin < 1.5) ? 0.0 : (origin < 2.5) ? 0.5 * PI : PI;
        float ang = mod(start - atan(p.y, p.x) + 4.0 * PI, 2.0 * PI);
        if (ang > amount * 2.0 * PI) discard;
    } else if (mode > 1.5) {
        float t = origin < 0.5 ? vUv.y : 1.0 - vUv.y;
        if (t > amount) discard;
    } else {
        float t = origin < 0.5 ? vUv.x : 1.0 - vUv.x;
        if (t > amount) discard;
    }
#endif
    outColor = vec4(vColor.rgb, vColor.a * cover);
#endif
    if (outColor.a <= 0.002) discard;
}
)";

// Program variants: 5 shapes with and without a fill, glyphs and images without; each with and
// without a clip.
constexpr int kUiShapes = 7;
// 28 slots, of which 24 are filled: glyphs and images have no fill variant, so their fill slots
// stay empty.
constexpr int kUiVariants = kUiShapes * 2 * 2;
// Packs shape, fill and clip into an index: a filled, unclipped rounded rectangle gives (2 * 2 +
// 1) * 2 + 0 = 10. A fill asked of shape 5 or 6 is dropped, so an empty slot is never picked.
int UiVariant(int shape, bool fill, bool clip) { return (shape * 2 + (fill && shape < 5 ? 1 : 0)) * 2 + (clip ? 1 : 0); }

// No sprite, or a shape name not listed here, draws as a plain rectangle.
float ShapeOf(const Sprite* s) {
    if (!s) return 0;
    if (s->shape == "circle") return 1;
    if (s->shape == "roundedRect") return 2;
    if (s->shape == "ring") return 3;
    if (s->shape == "triangle") return 4;
    return 0;
}

}  // namespace

// Owns the GL objects, fonts and caches, and holds the vertex list and walk state of the draw in
// progress. Its destructor issues GL calls, so the context must still be current then.
struct UiRenderer::Impl {
    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, atlas = -1;
    };
    // Indexed by UiVariant.
    Program programs[kUiVariants];
    bool ready = false;
    GLuint vao = 0, vbo = 0, atlas = 0;
    // Corner radius in local units for rounded sprites whose border gives none.
    static constexpr float kCornerRadius = 24;
    std::vector<Vertex> vertices;
    int quads = 0, draws = 0;
    // Runs of vertices that share one texture (the glyph atlas or an image's own) and program.
    struct Batch {
        GLuint texture;
        int variant;
        size_t first, count;
    };
    std::vector<Batch> batches;
    // Stamp that tells Submit which programs already have their matrix.
    unsigned submits = 0;
    // Texture for the next image quad; DrawImage sets it just before calling Quad, which reads it
    // for shape 6 only.
    GLuint current = 0;
    // Points at the owning renderer's callback, set again at the start of each draw; an unset
    // callback means raw images are skipped.
    std::function<unsigned(const Texture*)>* textureName = nullptr;
    std::map<std::string, GLuint> sprites;  // PNG sprites by resource path; 0 = failed

    // Loads a sprite file on first use. A refused path or failed load is stored as 0, so it is
    // neither read nor warned about again.
    GLuint SpriteTexture(const std::string& path) {
        if (auto it = sprites.find(path); it != sprites.end()) return it->second;
        GLuint tex = 0;
        // Sprite files stay inside the resources folder.
        if (path.find("..") == std::string::npos && !path.empty() && path.front() != '/') {
            const std::string file = Application::contentPath() + "/resources/" + path;
            int w = 0, h = 0, n = 0;
            // Image files start at the top row while GL's first row is the bottom one; flipping
            // makes v = 0 the bottom edge, matching the corners in DrawImage.
            stbi_set_flip_vertically_on_load(1);
            // Asks for four channels whatever the file holds, to match the GL_RGBA upload below.
            if (unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4)) {
                glGenTextures(1, &tex);
                glBindTexture(GL_TEXTURE_2D, tex);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
                // There are no mipmaps, and GL's default minifying filter needs them; without this
                // line the texture would be incomplete and not sample properly.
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

    // Must run before the quad's vertices are added, since a new batch starts at the current end
    // of the list. Only the last batch is extended, so textures A, B, A make three batches:
    // merging the two A runs would change what covers what.
    void Use(GLuint texture, int variant) {
        if (batches.empty() || batches.back().texture != texture || batches.back().variant != variant)
            batches.push_back({texture, variant, vertices.size(), 0});
    }

    // Glyph atlas: one R8 page, shelves of glyphs keyed by (pixel size, code point).
    // The rendered surface spans the font's whole height with the baseline at its ascent.
    struct Glyph {
        // The v0 edge is the glyph's top, because surface rows are uploaded from the top down.
        float u0, v0, u1, v1;
        int w, h, ascent, advance;
    };
    static constexpr int kAtlas = 1024;
    // The first key part also carries the style, as built in GetGlyph.
    std::map<std::pair<int, uint32_t>, Glyph> glyphs;
    std::map<std::pair<int, int>, TTF_Font*> fonts;  // (pixels, style: 1 bold, 2 italic)
    // Where the next glyph goes, and the height of the tallest one on the current shelf.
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
        for (const Program& p : programs)
            if (p.id) glDeleteProgram(p.id);
    }

    // The same faces the layout measured (vorn::Font), rasterised by SDL2_ttf.
    TTF_Font* TtfFont(int px, bool bold, bool italic) {
        // Size and style together name a face: bold italic at 16 pixels is (16, 3).
        auto key = std::make_pair(px, (bold ? 1 : 0) | (italic ? 2 : 0));
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        std::string path = vorn::Font::FilePath("DejaVuSans", bold, italic);
        TTF_Font* f = ttfReady ? TTF_OpenFont(path.c_str(), px) : nullptr;
        if (!f && ttfReady && (bold || italic)) f = TtfFont(px, false, false);
        else if (!f && ttfReady) Log::Warning("UI font not found: " + path);
        // A null result is stored too, so a missing face is not opened again for every glyph.
        fonts[key] = f;
        return f;
    }

    // Returns the cached glyph or renders it into the atlas, null if the font or its metrics are
    // unavailable. The pointer leads into the map and holds only until the atlas starts over, so
    // use it before asking for another glyph.
    const Glyph* GetGlyph(int px, bool bold, bool italic, uint32_t cp) {
        // Leaves the two low values for the style: 16 pixels gives 64 plain, 65 bold, 66 italic
        // and 67 both.
        const int key = px * 4 + (bold ? 1 : 0) + (italic ? 2 : 0);
        if (auto it = glyphs.find({key, cp}); it != glyphs.end()) return &it->second;
        TTF_Font* f = TtfFont(px, bold, italic);
        if (!f) return nullptr;
        Glyph g{};
        int minx, maxx, miny, maxy, adv;
        if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) return nullptr;
        g.ascent = TTF_FontAscent(f);
        g.advance = adv;
        // Rendered in white, so the surface's alpha alone holds the coverage and the text colour
        // can be applied per vertex.
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
        // If rendering fails, the glyph is still cached with zero size, and DrawText skips it.
        if (s) {
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            if (conv) {
                g.w = conv->w;
                g.h = conv->h;
                // The spare pixel keeps linear filtering from picking up the neighbouring glyph.
                // With shelfX at 1000, a 30-pixel glyph needs 1031 of 1024 and opens a new shelf
                // below the tallest glyph of this one.
                if (shelfX + g.w + 1 > kAtlas) {
                    shelfX = 0;
                    shelfY += shelfH + 1;
                    shelfH = 0;
                }
                if (shelfY + g.h + 1 > kAtlas) {  // full: start over (rare for UI text)
                    glyphs.clear();
                    shelfX = shelfY = shelfH = 0;
                }
                // Copies every fourth byte, the alpha, into tightly packed rows; the surface's own
                // rows may be padded, hence the pitch.
                std::vector<uint8_t> alpha(static_cast<size_t>(g.w) * g.h);
                for (int y = 0; y < g.h; ++y)
                    for (int x = 0; x < g.w; ++x)
                        alpha[static_cast<size_t>(y) * g.w + x] =
                            static_cast<const uint8_t*>(conv->pixels)[y * conv->pitch + x * 4 + 3];
                SDL_FreeSurface(conv);
                glBindTexture(GL_TEXTURE_2D, atlas);
                // Rows are one byte per pixel, and GL's default alignment of 4 would misread
                // widths that are not multiples of four.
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

    // Appends one quad as two triangles sharing the bottom-left to top-right diagonal. Corners and
    // uv must come in the same order.
    void Quad(const Vector3 c[4], const Vector2 uv[4], const Color& col, float shape, float mode, float amount,
              float origin, const Vector4& extra = Vector4()) {
        // Corners: bottom-left, top-left, top-right, bottom-right.
        const int order[6] = {0, 1, 2, 0, 2, 3};
        // Masks clip overlay canvases only; an unclipped quad takes the variant without the test.
        const bool clipped = !world && clip.xMin() > -1e8f;
        // Everything but images samples the atlas or ignores it, so plain shapes use the atlas
        // name too and do not break a batch by texture. Adding 0.5 rounds the float shape to its
        // whole number.
        Use(shape > 5.5f ? current : atlas, UiVariant(static_cast<int>(shape + 0.5f), mode > 0.5f, clipped));
        batches.back().count += 6;
        for (int i : order)
            vertices.push_back({c[i].x, c[i].y, world ? c[i].z : 0.0f, uv[i].x, uv[i].y, col.r, col.g, col.b, col.a, shape,
                                mode, amount, origin, clip.xMin(), clip.yMin(), clip.xMax(), clip.yMax(), extra.x, extra.y,
                                extra.z, extra.w});
        ++quads;
    }

    // Builds the quad for any graphic that is not text: colour first, then shape or texture, then
    // fill, then the corners.
    void DrawImage(Graphic* g, RectTransform* rt, float alpha) {
        Color col = g->color;
        col.a *= alpha;
        // A selectable's state tint applies to its target graphic, or to any graphic drawn here on
        // the object when no target is set.
        if (auto* sel = rt->selectable(); sel && (!sel->targetGraphic || sel->targetGraphic.get() == g)) {
            const Color t = sel->CurrentTint();
            col = Color(col.r * t.r, col.g * t.g, col.b * t.b, col.a * t.a);
        }
        float shape = 0, mode = 0, amount = 1, origin = 0;
        Vector2 uvMin(0, 0), uvMax(1, 1);
        Vector4 extra;
        // A raw image without a usable texture draws nothing, unlike a sprite that failed to load.
        if (g->kind() == GraphicKind::RawImage) {
            auto* raw = static_cast<RawImage*>(g);
            auto* tex = dynamic_cast<const Texture*>(raw->texture.get());
            if (!tex || !textureName || !*textureName) return;
            current = (*textureName)(tex);
            if (!current) return;
            shape = 6;
            uvMin = Vector2(raw->uvRect.xMin(), raw->uvRect.yMin());
            uvMax = Vector2(raw->uvRect.xMax(), raw->uvRect.yMax());
        }
        if (g->kind() == GraphicKind::Image) {
            auto* img = static_cast<Image*>(g);
            // A sprite with an image file. If loading fails, shape stays 0 and a tinted rectangle
            // takes its place.
            if (Sprite* s = img->sprite.get(); s && !s->texture.empty()) {
                current = SpriteTexture(s->texture);
                if (current) shape = 6;
                col = Color(col.r * s->tint.r, col.g * s->tint.g, col.b * s->tint.b, col.a * s->tint.a);
            } else if (Sprite* s = img->sprite.get()) {
                shape = ShapeOf(s);
                col = Color(col.r * s->tint.r, col.g * s->tint.g, col.b * s->tint.b, col.a * s->tint.a);
                // The shader needs the real half size to keep corners circular: a 200 by 60
                // rectangle without a border passes (100, 30, 24). It caps the radius at the
                // smaller half size.
                if (shape == 2) {
                    const Rect r = rt->rect();
                    extra = Vector4(r.width / 2, r.height / 2, s->border.x > 0 ? s->border.x : kCornerRadius, 0);
                }
            }
            // Fills cut the built-in shapes only; for a textured sprite UiVariant drops the fill
            // and the whole image shows.
            if (img->type == ImageType::Filled) {
                mode = img->fillMethod == FillMethod::Horizontal ? 1 : img->fillMethod == FillMethod::Vertical ? 2 : 3;
                amount = img->fillAmount();
                origin = static_cast<float>(img->fillOrigin);
            }
        }
        Vector3 c[4];
        rt->GetWorldCorners(c);
        // Same order as the corners: bottom-left, top-left, top-right, bottom-right.
        const Vector2 uv[4] = {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
        Quad(c, uv, col, shape, mode, amount, origin, extra);
    }

    // Glyphs where the label's layout put them (wrapped, aligned, fitted); runs without a
    // colour tag take the label's colour.
    void DrawText(Text* t, float alpha) {
        // Each glyph becomes its own quad; neighbours share a batch because they sample the same
        // atlas with the same variant.
        if (t->text.empty()) return;
        const TextLayout& layout = t->layout();
        const std::vector<TextRun>& runs = t->layoutRuns();
        const Transform* tr = t->transform();
        const Color base = t->color;
        for (const TextGlyph& g : layout.glyphs) {
            const TextRun& run = runs[g.run];
            // The atlas holds whole pixel sizes: 13.6 is drawn from the 14-pixel face, and tiny
            // text never falls below 1.
            const int px = std::max(1, static_cast<int>(std::lround(g.size)));
            const Glyph* gl = GetGlyph(px, run.bold, run.italic, g.codePoint);
            // Nothing to draw for glyphs that are missing or have no pixels; positions come from
            // the layout, so skipping one does not shift the rest.
            if (!gl || gl->w <= 0 || gl->h <= 0) continue;
            Color c = run.colored ? run.color : base;
            // A tagged run brings its own alpha, so the label's is multiplied in; an untagged run
            // already has it. With a label alpha of 0.5 and a fade of 0.5, an opaque tagged run
            // and an untagged one both end at 0.25.
            c.a *= (run.colored ? base.a : 1.0f) * alpha;
            // Whole pixels on overlay canvases keep hinted glyphs crisp.
            const float x0 = world ? g.x : std::round(g.x), y1 = (world ? g.baseline : std::round(g.baseline)) + gl->ascent;
            // Y points up: baseline 100, ascent 15 and height 19 span from 96 to 115.
            const float x1 = x0 + gl->w, y0 = y1 - gl->h;
            const Vector3 corners[4] = {tr->TransformPoint({x0, y0, 0}), tr->TransformPoint({x0, y1, 0}),
                                        tr->TransformPoint({x1, y1, 0}), tr->TransformPoint({x1, y0, 0})};
            // The v values are swapped against the corners, since the atlas stores glyphs top row
            // first.
            const Vector2 uv[4] = {{gl->u0, gl->v1}, {gl->u0, gl->v0}, {gl->u1, gl->v0}, {gl->u1, gl->v1}};
            Quad(corners, uv, c, 5, 0, 1, 0);
        }
    }

    // Stands for no mask. Quad recognises it by a left edge below -1e8, so any new default must
    // stay below that too.
    Rect clip = Rect(-1e9f, -1e9f, 2e9f, 2e9f);

    bool world = false;  // drawing a world-space canvas: 3D positions, no clipping

    // Draw order: parents before children, siblings in order; canvases nested in this one draw
    // as their own layers. Masks narrow the clip and canvas groups fade their children.
    void Walk(RectTransform* rt, float alpha, bool isRoot) {
        // The nested canvas has its own turn in the canvas list; walking it here would draw it
        // twice.
        if (!isRoot && rt->canvas()) return;
        // Under a parent fade of 0.5, a group of 0.5 gives 0.25, or 0.5 if it ignores its parents.
        // Alpha is passed by value, so siblings are not affected.
        if (CanvasGroup* g = rt->canvasGroup(); g && g->isLive()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
        const Rect saved = clip;
        for (Graphic* g : rt->graphics()) {
            // Fully transparent graphics cost no vertices, though their children are still walked.
            if (!g->isLive() || g->color.a * alpha <= 0) continue;
            if (g->kind() == GraphicKind::Text)
                DrawText(static_cast<Text*>(g), alpha);
            else
                DrawImage(g, rt, alpha);
        }
        // Narrowed after the object's own graphics, so a mask clips its descendants but not its
        // own background. Intersecting with the current clip means nested masks can only shrink
        // it.
        if (RectMask2D* mask = rt->mask(); mask && mask->isLive() && !world) {
            const Rect m = mask->ScreenRect();
            clip = Rect::MinMaxRect(std::max(clip.xMin(), m.xMin()), std::max(clip.yMin(), m.yMin()),
                                    std::min(clip.xMax(), m.xMax()), std::min(clip.yMax(), m.yMax()));
        }
        for (RectTransform* c : rt->childRects()) Walk(c, alpha, false);
        // Undoes this object's mask before its next sibling is walked.
        clip = saved;
    }

    // A canvas layer starts with the fades and masks of the objects above it.
    void WalkCanvas(Canvas* c) {
        auto* rt = c->GetComponent<RectTransform>();
        if (!rt) return;
        clip = Rect(-1e9f, -1e9f, 2e9f, 2e9f);
        float alpha = 1;
        // Starts at the parent: Walk applies the canvas's own group and mask, and including them
        // here would fade it twice.
        if (Transform* p = c->transform()->parent()) {
            alpha = CanvasGroup::EffectiveAlpha(p);
            if (!world)
                for (Transform* t = p; t; t = t->parent())
                    if (auto* m = t->GetComponent<RectMask2D>(); m && m->isLive()) {
                        const Rect r = m->ScreenRect();
                        clip = Rect::MinMaxRect(std::max(clip.xMin(), r.xMin()), std::max(clip.yMin(), r.yMin()),
                                                std::min(clip.xMax(), r.xMax()), std::min(clip.yMax(), r.yMax()));
                    }
        }
        // The root flag lets this canvas pass the check that stops Walk at nested ones.
        Walk(rt, alpha, true);
    }

    // Uploads the collected vertices once and draws the batches in the order they were made.
    // Depth, blend and viewport state are the caller's job.
    void Submit(const Matrix4x4& viewProj) {
        if (vertices.empty()) return;
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STREAM_DRAW);
        // Starts at zero while submits is raised before use, so no program counts as set up yet.
        unsigned used[kUiVariants] = {};  // set up once per submit
        ++submits;
        int program = -1;
        for (const Batch& b : batches) {
            Program& p = programs[b.variant];
            if (b.variant != program) {
                glUseProgram(p.id);
                program = b.variant;
            }
            // A uniform belongs to its program and survives a switch away, so a variant that
            // returns later in the list needs no second upload.
            if (used[b.variant] != submits) {
                used[b.variant] = submits;
                glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
            }
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++draws;
        }
        glBindVertexArray(0);
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
UiRenderer::~UiRenderer() = default;

// Draw resets both counters, and DrawWorld adds to them.
int UiRenderer::quadsDrawn() const { return impl_->quads; }
int UiRenderer::drawCalls() const { return impl_->draws; }

// Builds programs, vertex layout and the empty atlas. False means a shader failed and nothing will
// be drawn; a missing font library only logs a warning, and the UI then draws without text.
bool UiRenderer::Init(std::string* error) {
    Impl& m = *impl_;
    std::string log;
    // Every variant up front: a broken one shows here, not mid-game.
    for (int shape = 0; shape < kUiShapes; ++shape)
        for (int fill = 0; fill < (shape < 5 ? 2 : 1); ++fill)
            for (int clip = 0; clip < 2; ++clip) {
                Impl::Program& p = m.programs[UiVariant(shape, fill, clip)];
                // The defines select one path through the shared source, and the version has to be
                // the very first line.
                const std::string head = "#version 330 core\n#define SHAPE " + std::to_string(shape) + "\n#define FILL " +
                                         std::to_string(fill) + "\n#define CLIP " + std::to_string(clip) + "\n";
                p.id = LinkProgram((head + kVertex).c_str(), (head + kFragment).c_str(), log);
                if (!p.id) {
                    if (error) *error = "UI shaders: " + log;
                    return false;
                }
                p.viewProj = glGetUniformLocation(p.id, "uViewProj");
                p.atlas = glGetUniformLocation(p.id, "uAtlas");
                // Uniforms can only be set on the program in use. The sampler always reads unit 0,
                // the one Submit activates, so this is done once.
                glUseProgram(p.id);
                glUniform1i(p.atlas, 0);
            }
    m.ready = true;
    // The vertex array remembers the layout and the buffer behind it; Submit refills that same
    // buffer, so the layout is described only here.
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    // 21 floats, 84 bytes. The attributes below cover them in groups of 3, 2, 4, 4, 4 and 4, so a
    // change to Vertex must be matched here and in the vertex shader.
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    // Shape and the three fill values are read as one vec4 and must stay next to each other in
    // Vertex.
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, shape)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, cx0)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, halfW)));
    glBindVertexArray(0);
    glGenTextures(1, &m.atlas);
    glBindTexture(GL_TEXTURE_2D, m.atlas);
    // Starts the atlas at zero coverage, so the gaps between glyphs blend to nothing at their
    // edges.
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

// Draws the overlay canvases over the whole window, ignoring depth.
void UiRenderer::Draw(int width, int height) {
    Impl& m = *impl_;
    UIWorld* ui = UIWorld::Find();
    m.vertices.clear();
    m.batches.clear();
    m.quads = m.draws = 0;
    m.textureName = &textureName;
    m.world = false;
    if (!ui || !m.ready || width <= 0 || height <= 0) return;
    // Must come before the walk, which reads the finished rectangles and text layouts.
    ui->LayoutAll();
    for (Canvas* c : ui->CanvasesInDrawOrder()) m.WalkCanvas(c);
    if (m.vertices.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE so the target's coverage builds up correctly: 0.5 over an opaque pixel
    // stays 1, where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Window pixels to clip space.
    Matrix4x4 ortho = Matrix4x4::identity;
    // At a width of 800, x = 0 maps to -1 and x = 800 to 2 - 1 = 1; the origin is the bottom-left
    // corner.
    ortho.m[0][0] = 2.0f / static_cast<float>(width);
    ortho.m[1][1] = 2.0f / static_cast<float>(height);
    ortho.m[2][2] = 0;
    ortho.m[3][0] = -1;
    ortho.m[3][1] = -1;
    m.Submit(ortho);
    // Puts back the depth test and turns blending off for whatever draws next.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Draws the world-space canvases one camera can see, into the viewport already in force.
void UiRenderer::DrawWorld(const Camera& camera) {
    Impl& m = *impl_;
    UIWorld* ui = UIWorld::Find();
    m.vertices.clear();
    m.batches.clear();
    m.textureName = &textureName;
    // Makes the walk keep z, ignore masks and leave glyph positions unrounded, as whole units mean
    // nothing in world space.
    m.world = true;
    if (!ui || !m.ready) return;
    ui->LayoutAll();
    // A canvas is drawn if the camera's mask has the bit of its layer: layer 5 needs bit 5, value
    // 32.
    for (Canvas* c : ui->WorldCanvasesInDrawOrder())
        if ((camera.cullingMask >> c->gameObject()->layer()) & 1) m.WalkCanvas(c);
    m.world = false;
    if (m.vertices.empty()) return;
    // Hidden by the scene in front, without hiding each other (drawn in hierarchy order).
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Tests against the scene's depth without writing any, so coplanar quads rely on draw order
    // alone.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // World to camera first, then projection; the vertices are already in world space.
    m.Submit(camera.projectionMatrix() * camera.worldToCameraMatrix());
    // Depth writes must come back on, because a disabled mask also blocks the next depth clear.
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace vorn
