// Inside platform/sdl/ only. The 1:1 draws that make up most of a frame of
// SDL's software renderer, done four pixels at a time on rows of memory:
// an opaque copy, the blend of a see-through ARGB8888 picture onto an
// (A)RGB8888 canvas, and an opaque picture faded (the first frames of a
// screen fading in). SDL does the blend a pixel at a time; the sums
// here are SDL's own, and are used only where SDL, asked once at start,
// gives the very same pixels.
#pragma once
#include <SDL.h>

namespace tk::sdl {

// One row: dst = src blended over dst, as SDL_BlitSurface blends an
// ARGB8888 surface with SDL_BLENDMODE_BLEND and no colour or alpha
// modulation onto ARGB8888 or RGB888.
void blendRow(const Uint32* src, Uint32* dst, int n);

// One row: dst = src at strength alpha (1..254) over dst, as SDL_BlitSurface
// blends a surface with that alpha modulation and no colour modulation:
// an RGB888 one (an opaque picture) onto RGB888, or an ARGB8888 one onto
// ARGB8888 or (ontoRgb) RGB888.
void fadeRgbRow(const Uint32* src, Uint32* dst, int n, Uint32 alpha);
void fadeArgbRow(const Uint32* src, Uint32* dst, int n, Uint32 alpha, bool ontoRgb);

// One row of a picture turned with smoothing, as SDL's software renderer
// turns a 32-bit texture drawn at its own size before blending it: w pixels
// from fixed-point source position (sdx, sdy), stepping (icos, isin) a
// pixel; a pixel whose four neighbours are not all inside is left alone.
void turnRowSmooth(const Uint32* pixels, int pitch, int sw, int sh, int sdx, int sdy, int icos, int isin, Uint32* out,
                   int w);

// Whether blendRow gives what SDL's own blit gives on this machine, for
// every alpha over either canvas format. Worked out once.
bool blendRowMatchesSdl();
// Whether both fade rows give what SDL's own blits give on this machine,
// for every alpha. Worked out once.
bool fadeRowsMatchSdl();

}  // namespace tk::sdl
