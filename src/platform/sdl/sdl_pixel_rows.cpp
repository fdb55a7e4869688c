#include "platform/sdl/sdl_pixel_rows.h"

#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tk::sdl {

namespace {

// SDL's per pixel sums: nothing over a clear pixel, the pixel itself when
// opaque, otherwise per channel (s * a >> 8) + (d * (255 - a) >> 8), with
// 255 in place of a for the alpha channel's own s.
Uint32 blendOne(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        const Uint32 mult = shift == 24 ? 255 : a;
        // Each product is shifted before the sum, so both halves round down: 200 at alpha 128 over
        // 100 gives 100 + 49 = 149. Adding first would give 150.
        const Uint32 c = ((sc * mult) >> 8) + ((dc * (255 - a)) >> 8);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

}  // namespace

void blendRow(const Uint32* src, Uint32* dst, int n) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLane = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
    const __m128i all255 = _mm_set1_epi16(0xff);
    const __m128i opaque = _mm_set1_epi32(255);
    auto half = [&](__m128i s16, __m128i d16) {
        // Each pixel's alpha across its four channels.
        __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i mult = _mm_or_si128(a, alphaLane);
        const __m128i keep = _mm_xor_si128(a, all255);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, mult), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d16, keep), 8));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i clear = _mm_cmpeq_epi32(a, zero), full = _mm_cmpeq_epi32(a, opaque);
        // Most of a picture is clear or opaque in runs: those need no sums.
        const int clearMask = _mm_movemask_epi8(clear), fullMask = _mm_movemask_epi8(full);
        if (clearMask == 0xffff) continue;
        if (fullMask == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i sum = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        const __m128i mixed = _mm_andnot_si128(_mm_or_si128(clear, full), sum);
        const __m128i out = _mm_or_si128(mixed, _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(full, s)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    for (; i < n; ++i) dst[i] = blendOne(src[i], dst[i]);
}

namespace {

// SDL's sums for a faded opaque pixel: per colour channel d + ((s - d) * a
// >> 8) in 16 bits, kept to a byte; the fourth byte is the canvas's own,
// but zero at half strength, which SDL blends by halving.
Uint32 fadeRgbOne(Uint32 s, Uint32 d, Uint32 alpha) {
    Uint32 out = alpha == 128 ? 0 : d & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const Uint32 sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        out |= ((dc + ((((sc - dc) * alpha) & 0xffff) >> 8)) & 0xff) << shift;
    }
    return out;
}

}  // namespace

void fadeRgbRow(const Uint32* src, Uint32* dst, int n, Uint32 alpha) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const auto a16 = static_cast<short>(alpha);
    const __m128i mult = _mm_set_epi16(0, a16, a16, a16, 0, a16, a16, a16);
    const __m128i keep = _mm_set1_epi32(alpha == 128 ? 0x00ffffff : -1);
    auto half = [&](__m128i s16, __m128i d16) {
        return _mm_add_epi8(_mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(s16, d16), mult), 8), d16);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i sum = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(sum, keep));
    }
#endif
    for (; i < n; ++i) dst[i] = fadeRgbOne(src[i], dst[i], alpha);
}

namespace {

// x / 255 for x up to 255 * 255, as SDL divides.
inline Uint32 by255(Uint32 x) { return x / 255; }

// SDL's generic sums: the pixel's alpha times the strength, the colours
// premultiplied by that, then blended over the canvas, every step divided
// by 255 and cut down.
Uint32 fadeArgbOne(Uint32 s, Uint32 d, Uint32 alpha) {
    const Uint32 a = by255((s >> 24) * alpha), keep = 255 - a;
    Uint32 out = (a + by255(keep * (d >> 24))) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const Uint32 sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        out |= (by255(sc * a) + by255(keep * dc)) << shift;
    }
    return out;
}

#ifdef __SSE2__
// x / 255 in every 16-bit lane, exactly, for x up to 255 * 255.
inline __m128i lanesBy255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
#endif

}  // namespace

void fadeArgbRow(const Uint32* src, Uint32* dst, int n, Uint32 alpha, bool ontoRgb) {
    // SDL leaves an RGB888 canvas's fourth byte zero.
    const Uint32 kept = ontoRgb ? 0x00ffffffu : 0xffffffffu;
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i strength = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i alphaLane = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
    const __m128i all255 = _mm_set1_epi16(0xff);
    auto half = [&](__m128i s16, __m128i d16) {
        __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        a = lanesBy255(_mm_mullo_epi16(a, strength));
        const __m128i keep = _mm_sub_epi16(all255, a);
        // The alpha lane as 255 premultiplies to the alpha itself.
        const __m128i pre = lanesBy255(_mm_mullo_epi16(_mm_or_si128(s16, alphaLane), a));
        return _mm_add_epi16(pre, lanesBy255(_mm_mullo_epi16(d16, keep)));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i sum = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_and_si128(sum, _mm_set1_epi32(static_cast<int>(kept))));
    }
#endif
    for (; i < n; ++i) dst[i] = fadeArgbOne(src[i], dst[i], alpha) & kept;
}

namespace {

// SDL's interpolation of one channel, bytes promoted to int as it does.
inline __attribute__((always_inline)) Uint32 mixChannel(Uint32 c00, Uint32 c01, Uint32 c10, Uint32 c11, int ex, int ey,
                                                        int shift) {
    const int a = static_cast<int>((c00 >> shift) & 0xff), b = static_cast<int>((c01 >> shift) & 0xff);
    const int c = static_cast<int>((c10 >> shift) & 0xff), d = static_cast<int>((c11 >> shift) & 0xff);
    const int t1 = ((((b - a) * ex) >> 16) + a) & 0xff;
    const int t2 = ((((d - c) * ex) >> 16) + c) & 0xff;
    return (static_cast<Uint32>((((t2 - t1) * ey) >> 16) + t1) & 0xff) << shift;
}

}  // namespace

void turnRowSmooth(const Uint32* pixels, int pitch, int sw, int sh, int sdx, int sdy, int icos, int isin, Uint32* out,
                   int w) {
    const int stride = pitch / 4;
    for (int x = 0; x < w; ++x, sdx += icos, sdy += isin) {
        const int dx = sdx >> 16, dy = sdy >> 16;
        if (dx <= -1 || dy <= -1 || dx >= sw - 1 || dy >= sh - 1) continue;
        const Uint32* p = pixels + dy * stride + dx;
        const Uint32 c00 = p[0], c01 = p[1], c10 = p[stride], c11 = p[stride + 1];
        const int ex = sdx & 0xffff, ey = sdy & 0xffff;
        out[x] = mixChannel(c00, c01, c10, c11, ex, ey, 0) | mixChannel(c00, c01, c10, c11, ex, ey, 8) |
                 mixChannel(c00, c01, c10, c11, ex, ey, 16) | mixChannel(c00, c01, c10, c11, ex, ey, 24);
    }
}

namespace {

// Every alpha along a row; on the lower rows, runs of clear and of opaque
// pixels between them, as in a drawn picture.
Uint32 alphaAt(int x, int y) {
    if (y < 6) return static_cast<Uint32>(x);
    const int run = (x + y) / 8 % 3;
    return run == 0 ? 0 : run == 1 ? 255 : static_cast<Uint32>(x);
}

// Pixels of every kind, the same on every run.
struct Xorshift {
    Uint32 seed;
    Uint32 operator()() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    }
};

// Every alpha with a spread of colours, over canvases of varied pixels.
bool matchesOver(Uint32 canvasFormat) {
    constexpr int kW = 256, kH = 12;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, canvasFormat);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, canvasFormat);
    bool same = src && theirs && ours;
    if (same) {
        Xorshift next{2463534242u};
        for (int y = 0; y < kH; ++y) {
            auto* s = reinterpret_cast<Uint32*>(static_cast<Uint8*>(src->pixels) + y * src->pitch);
            auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(theirs->pixels) + y * theirs->pitch);
            for (int x = 0; x < kW; ++x) {
                s[x] = (alphaAt(x, y) << 24) | (next() & 0xffffff);
                d[x] = y == 0 ? 0xffffffffu : y == 1 ? 0 : next();
            }
        }
        for (int y = 0; y < kH; ++y)
            std::memcpy(static_cast<Uint8*>(ours->pixels) + y * ours->pitch,
                        static_cast<Uint8*>(theirs->pixels) + y * theirs->pitch, kW * 4);
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        same = SDL_BlitSurface(src, nullptr, theirs, nullptr) == 0;
        for (int y = 0; y < kH && same; ++y) {
            const auto* s = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(src->pixels) + y * src->pitch);
            auto* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(ours->pixels) + y * ours->pitch);
            blendRow(s, o, kW);
            same = std::memcmp(o, static_cast<Uint8*>(theirs->pixels) + y * theirs->pitch, kW * 4) == 0;
        }
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(theirs);
    SDL_FreeSurface(ours);
    return same;
}

// Every alpha with a spread of colours (the source's own alpha among
// them, should it have one), over a canvas of varied pixels.
template <class Row> bool fadeMatches(Uint32 format, Uint32 canvasFormat, Row row) {
    constexpr int kW = 37;  // not a whole number of SDL's pairs nor of our fours
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, 1, 32, format);
    SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, kW, 1, 32, canvasFormat);
    std::vector<Uint32> ours(kW);
    bool same = src && theirs;
    Xorshift next{88172645u};
    if (same) SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    for (Uint32 alpha = 1; alpha < 255 && same; ++alpha) {
        auto* s = static_cast<Uint32*>(src->pixels);
        auto* d = static_cast<Uint32*>(theirs->pixels);
        for (int x = 0; x < kW; ++x) {
            s[x] = x == 0 ? 0xffffffffu : x == 1 ? 0xff000000u : x % 3 == 0 ? next() | 0xff000000u : next();
            d[x] = x == 0 ? 0xff000000u : x == 1 ? 0xffffffffu : next();
            ours[x] = d[x];
        }
        SDL_SetSurfaceAlphaMod(src, static_cast<Uint8>(alpha));
        same = SDL_BlitSurface(src, nullptr, theirs, nullptr) == 0;
        row(s, ours.data(), kW, alpha);
        same = same && std::memcmp(ours.data(), d, kW * 4) == 0;
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(theirs);
    return same;
}

}  // namespace

bool fadeRowsMatchSdl() {
    constexpr Uint32 kRgb = SDL_PIXELFORMAT_RGB888, kArgb = SDL_PIXELFORMAT_ARGB8888;
    auto argbOnto = [](bool ontoRgb) {
        return [ontoRgb](const Uint32* s, Uint32* d, int n, Uint32 a) { fadeArgbRow(s, d, n, a, ontoRgb); };
    };
    static const bool matches = fadeMatches(kRgb, kRgb, fadeRgbRow) && fadeMatches(kArgb, kArgb, argbOnto(false)) &&
                                fadeMatches(kArgb, kRgb, argbOnto(true));
    return matches;
}

bool blendRowMatchesSdl() {
    // A surface that can't be made or a failed blit also counts as no match, and that answer stays
    // for the whole run.
    static const bool matches = matchesOver(SDL_PIXELFORMAT_ARGB8888) && matchesOver(SDL_PIXELFORMAT_RGB888);
    return matches;
}

}  // namespace tk::sdl
