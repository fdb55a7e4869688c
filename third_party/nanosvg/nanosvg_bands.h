/* Rows of an SVG raster, rasterised apart from the others, so that the
 * bands of one picture can be rasterised at once on several threads. The
 * pixels are those of SDL_image's IMG_LoadSizedSVG_RW, which rasterises
 * with this same copy of nanosvg (see README). */
#ifndef TRICKS_NANOSVG_BANDS_H
#define TRICKS_NANOSVG_BANDS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NSVGimage NSVGimage;

/* Parses a NUL-terminated SVG text, which it alters; null when it is not
 * SVG. As SDL_image does: pixels for units, 96 DPI. */
NSVGimage* tricksSvgParse(char* text);
void tricksSvgDelete(NSVGimage* image);
/* Its natural size; 0 for a picture SDL_image would refuse. */
float tricksSvgWidth(const NSVGimage* image);
float tricksSvgHeight(const NSVGimage* image);

/* Rows row0..row1-1 of the image rasterised at scale into the w x h
 * RGBA raster dst (stride bytes a row), unpremultiplied: the very bytes a
 * whole raster has there, before its fringes are filled. Reads the image
 * only, so that several bands of one image may rasterise at once. Returns
 * 0 when out of memory. */
int tricksSvgRasteriseRows(const NSVGimage* image, float scale, unsigned char* dst, int w, int h, int stride,
                           int row0, int row1);
/* Once every band is in: gives clear pixels the colour of their
 * neighbours, as a whole raster does at its end. */
void tricksSvgDefringe(unsigned char* dst, int w, int h, int stride);

#ifdef __cplusplus
}
#endif

#endif
