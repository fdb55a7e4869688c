// Inside platform/sdl/ only. Text: the font, opened once a pixel size, the
// lines a text breaks into (kept by text, size and width), and each line
// rendered once in its own colour into a texture of its own, so that it is
// drawn like any see-through picture. The chosen font gives way to the
// system's when it is missing or damaged: a game without text cannot be
// played.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/damage.h"
#include "platform/graphics.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_draw_context.h"

namespace tk::sdl {

class TextDrawer {
public:
    // fallbackFontPath: tried once if the chosen font will not do; empty:
    // none.
    TextDrawer(const DrawContext& ctx, std::shared_ptr<FileReader> reader, std::string fontPath,
               std::string fallbackFontPath);
    ~TextDrawer();
    TextDrawer(const TextDrawer&) = delete;
    TextDrawer& operator=(const TextDrawer&) = delete;

    // Whether the text can be drawn at that size at all (a font opens).
    bool canDraw(int size) { return font(pixelSize(size)) != nullptr; }
    // The layout of a text in its box, worked out ahead of its drawing.
    void layOut(const std::string& utf8, const DrawQuad& box, const TextStyle& style);
    // Every pixel the text's lines touch in its box.
    PixelRect bounds(const std::string& utf8, const DrawQuad& box, const TextStyle& style);
    void paint(const std::string& utf8, const DrawQuad& box, const TextStyle& style, bool steady);
    // Width in canvas pixels; a rough one when no font will open.
    int measure(const std::string& utf8, int size);
    // Measurements follow the font's pixel size.
    void scaleChanged() { layouts_.clear(); }

private:
    struct LineTexture {
        std::string key;
        SDL_Texture* tex;
        int w, h;
        uint64_t lastUsed;
        size_t bytes() const { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
    };

    // Each line of a text draw with where it lands; lines that cannot be
    // rendered are left out.
    template <class Fn> void forEachLine(const std::string& utf8, const DrawQuad& box, const TextStyle& style, Fn&& fn);
    int pixelSize(int size) const {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * ctx_.scale)));
    }
    TTF_Font* font(int px);
    bool loadFont();
    std::string readFont(const std::string& path);
    const std::vector<std::string>& layout(const std::string& text, int size, int width, bool wrap);
    const LineTexture* lineTexture(const std::string& line, int px, TTF_Font* f, Color color);
    void dropOldLines();

    const DrawContext& ctx_;
    std::shared_ptr<FileReader> reader_;
    std::string fontPath_;
    std::string fallbackFontPath_;
    bool ttfReady_ = false;
    bool fontFailed_ = false;
    std::string fontData_;  // the open fonts read from it
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, std::vector<std::string>> layouts_;
    std::list<LineTexture> lines_;  // the most recently drawn first
    std::unordered_map<std::string, std::list<LineTexture>::iterator> lineIndex_;
    size_t lineBytes_ = 0;
    std::string layoutKey_, lineKey_;  // kept: a drawn frame allocates nothing
};

template <class Fn>
void TextDrawer::forEachLine(const std::string& utf8, const DrawQuad& box, const TextStyle& style, Fn&& fn) {
    const int px = pixelSize(style.size);
    TTF_Font* f = font(px);
    if (!f) return;
    // Text taller than its box overflows evenly, centred: only the width counts.
    const float w = std::fabs(box.w);
    const std::vector<std::string>& lines = layout(utf8, style.size, static_cast<int>(std::floor(w)), style.wrap);
    const float advance = style.size * style.lineSpacing;
    const float top = box.cy - advance * static_cast<float>(lines.size()) / 2;
    const float left = box.cx - w / 2, right = box.cx + w / 2;
    const float scale = ctx_.scale;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const LineTexture* lt = lineTexture(lines[i], px, f, style.color);
        if (!lt) continue;
        const float lw = lt->w / scale, lh = lt->h / scale;
        float x = style.align == Align::Left ? left : style.align == Align::Right ? right - lw : box.cx - lw / 2;
        float y = top + advance * (static_cast<float>(i) + 0.5f) - lh / 2;
        if (box.angle == 0) {  // on whole output pixels, glyphs stay sharp
            x = std::round(x * scale) / scale;
            y = std::round(y * scale) / scale;
        }
        fn(*lt, SDL_FRect{x, y, lw, lh}, SDL_FPoint{box.cx - x, box.cy - y});
    }
}

}  // namespace tk::sdl
