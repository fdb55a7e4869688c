#include "platform/sdl/sdl_text_drawer.h"

#include "platform/log.h"
#include "platform/sdl/sdl_rasteriser.h"
#include "platform/sdl/sdl_soft_copies.h"
#include "platform/text_layout.h"

namespace tk::sdl {

namespace {

// Rendered text lines kept, and the most memory they may hold (a screen's
// worth of lines is far less).
constexpr size_t kMaxTextLines = 384;
constexpr size_t kMaxTextBytes = size_t{2} << 20;
// Cached line layouts.
constexpr size_t kMaxLayouts = 512;
// Open pixel sizes of the font: window resizes leave sizes behind.
constexpr size_t kMaxFontSizes = 12;

// The font reads from the buffer for as long as it is open.
TTF_Font* openFont(const std::string& data, int px) {
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    return rw ? TTF_OpenFontIndexRW(rw, 1, px, 0) : nullptr;
}

int roughWidth(const std::string& utf8, int size) {
    int w = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;
        w += c < 0x80 ? size / 2 : size;
    }
    return w;
}

}  // namespace

TextDrawer::TextDrawer(const DrawContext& ctx, std::shared_ptr<FileReader> reader, std::string fontPath,
                       std::string fallbackFontPath)
    : ctx_(ctx),
      reader_(std::move(reader)),
      fontPath_(std::move(fontPath)),
      fallbackFontPath_(std::move(fallbackFontPath)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) logLine("text cannot be drawn: " + std::string(TTF_GetError()));
}

TextDrawer::~TextDrawer() {
    for (auto& l : lines_) SDL_DestroyTexture(l.tex);
    for (auto& [px, f] : fonts_) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

void TextDrawer::layOut(const std::string& utf8, const DrawQuad& box, const TextStyle& style) {
    layout(utf8, style.size, static_cast<int>(std::floor(std::fabs(box.w))), style.wrap);
}

PixelRect TextDrawer::bounds(const std::string& utf8, const DrawQuad& box, const TextStyle& style) {
    PixelRect lines;
    forEachLine(utf8, box, style, [&](const LineTexture&, const SDL_FRect& dst, const SDL_FPoint&) {
        lines = lines.joined(pixelBounds(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, 0));
    });
    return lines;
}

void TextDrawer::paint(const std::string& utf8, const DrawQuad& box, const TextStyle& style, bool steady) {
    forEachLine(utf8, box, style, [&](const LineTexture& lt, const SDL_FRect& dst, const SDL_FPoint& centre) {
        SDL_SetTextureAlphaMod(lt.tex, style.color.a);
        const SDL_Rect src{0, 0, lt.w, lt.h};
        if (!ctx_.copies->copy(lt.tex, src, dst, box.angle, centre, SDL_FLIP_NONE, steady))
            SDL_RenderCopyExF(ctx_.renderer, lt.tex, &src, &dst, box.angle, &centre, SDL_FLIP_NONE);
    });
}

int TextDrawer::measure(const std::string& utf8, int size) {
    if (utf8.empty()) return 0;
    TTF_Font* f = font(pixelSize(size));
    int w = 0, hgt = 0;
    if (!f || TTF_SizeUTF8(f, utf8.c_str(), &w, &hgt) != 0) return roughWidth(utf8, size);
    return static_cast<int>(std::ceil(w / ctx_.scale));
}

TTF_Font* TextDrawer::font(int px) {
    if (fontFailed_ || !ttfReady_) return nullptr;
    if (auto it = fonts_.find(px); it != fonts_.end()) return it->second;
    if (fontData_.empty() && !loadFont()) {
        fontFailed_ = true;
        return nullptr;
    }
    TTF_Font* f = openFont(fontData_, px);
    if (!f) {
        fontFailed_ = true;
        logLine("font damaged: " + fontPath_ + " (" + TTF_GetError() + ")");
        return nullptr;
    }
    if (fonts_.size() >= kMaxFontSizes) {
        for (auto& [p, old] : fonts_) TTF_CloseFont(old);
        fonts_.clear();
    }
    fonts_.emplace(px, f);
    return f;
}

bool TextDrawer::loadFont() {
    std::string fault = readFont(fontPath_);
    if (!fault.empty() && !fallbackFontPath_.empty()) {
        logLine(fault + "; using " + fallbackFontPath_);
        fontPath_ = fallbackFontPath_;
        fallbackFontPath_.clear();
        fault = readFont(fontPath_);
    }
    if (!fault.empty()) logLine(fault);
    return fault.empty();
}

// Keeps the file's bytes when they open as a font; otherwise says why not.
std::string TextDrawer::readFont(const std::string& path) {
    ContentFile file = reader_->readFile(path, ContentKind::font);
    if (!file) return !file.refusal.empty() ? file.refusal : "font missing: " + path;
    if (file->empty()) return "font damaged: " + path + " (an empty file)";
    TTF_Font* f = openFont(*file, 16);
    if (!f) return "font damaged: " + path + " (" + TTF_GetError() + ")";
    TTF_CloseFont(f);
    fontData_ = std::move(*file);
    return "";
}

const std::vector<std::string>& TextDrawer::layout(const std::string& text, int size, int width, bool wrap) {
    std::string& key = layoutKey_;
    key.clear();
    key.append(std::to_string(size)).append(1, ':').append(std::to_string(width));
    key.append(1, wrap ? 'w' : 'n').append(1, ':').append(text);
    if (auto it = layouts_.find(key); it != layouts_.end()) return it->second;
    if (layouts_.size() >= kMaxLayouts) layouts_.clear();
    auto lines = layoutLines(text, width, wrap, [&](const std::string& s) { return measure(s, size); });
    return layouts_.emplace(key, std::move(lines)).first->second;
}

// A line is rendered once in its own colour, at full strength, so that it
// is drawn like any see-through picture: with SDL's software renderer,
// blended 1:1 by our rows rather than tinted a pixel at a time. Only a
// fading text keeps a per-draw alpha.
const TextDrawer::LineTexture* TextDrawer::lineTexture(const std::string& line, int px, TTF_Font* f, Color color) {
    std::string& key = lineKey_;
    key.clear();
    key.append(std::to_string(px)).append(1, ':');
    key.append(std::to_string(color.r << 16 | color.g << 8 | color.b)).append(1, ':').append(line);
    if (auto it = lineIndex_.find(key); it != lineIndex_.end()) {
        lines_.splice(lines_.begin(), lines_, it->second);
        it->second->lastUsed = ctx_.frame;
        return &*it->second;
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{color.r, color.g, color.b, 255});
    if (!s) return nullptr;
    if (ctx_.copies->software()) s = inFormat(s, SDL_PIXELFORMAT_ARGB8888);
    const MadeTexture made = makeTexture(ctx_, s);
    if (!made.tex) return nullptr;
    lines_.push_front({key, made.tex, made.w, made.h, ctx_.frame});
    lineIndex_.emplace(key, lines_.begin());
    lineBytes_ += lines_.front().bytes();
    dropOldLines();
    return &lines_.front();
}

// Least recently drawn lines go first; lines of this frame stay, however
// many: the frame draws them.
void TextDrawer::dropOldLines() {
    while (lines_.back().lastUsed != ctx_.frame && (lines_.size() > kMaxTextLines || lineBytes_ > kMaxTextBytes)) {
        lineBytes_ -= lines_.back().bytes();
        ctx_.copies->forget(lines_.back().tex);
        SDL_DestroyTexture(lines_.back().tex);
        lineIndex_.erase(lines_.back().key);
        lines_.pop_back();
    }
}

}  // namespace tk::sdl
