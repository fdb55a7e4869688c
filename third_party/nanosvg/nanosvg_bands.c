/*
 * Altered from nanosvgrast.h's nsvgRasterize and nsvg__rasterizeSortedEdges
 * (copyright (c) 2013-14 Mikko Mononen, zlib licence, see nanosvgrast.h):
 * this version rasterises only a band of rows of the raster. It is not the
 * original software.
 *
 * A band's rows are the same bytes as the whole raster's: the edges above
 * the band are stepped scanline by scanline exactly as the whole raster
 * steps them (nanosvg moves an edge by a rounded step each subsample, so
 * starting an edge afresh at the band's top would shift it), only nothing
 * is filled or blended there. A shape whose bounds (widened by what its
 * stroke can add) lie wholly above or below the band is left out: none of
 * its edges would cross the band's rows. The clear pixels' colours (the
 * defringe) look at the rows above and below, so they are left for
 * tricksSvgDefringe once every band is in.
 *
 * Built as SDL_image builds nanosvg (IMG_svg.c): SDL's C library stands in
 * for the system's, down to the sort, whose order of equal edges shows in
 * the pixels.
 */
#include "nanosvg_bands.h"

#include <SDL.h>

#define free SDL_free
#define malloc SDL_malloc
#undef memcpy
#define memcpy SDL_memcpy
#undef memset
#define memset SDL_memset
#define qsort SDL_qsort
#define realloc SDL_realloc
#define sscanf SDL_sscanf
#undef strchr
#define strchr SDL_strchr
#undef strcmp
#define strcmp SDL_strcmp
#undef strncmp
#define strncmp SDL_strncmp
#undef strncpy
#define strncpy SDL_strlcpy
#define strlen SDL_strlen
#define strstr SDL_strstr
#define strtol SDL_strtol
#define strtoll SDL_strtoll

#define acosf SDL_acosf
#define atan2f SDL_atan2f
#define cosf SDL_cosf
#define ceilf SDL_ceilf
#define fabs SDL_fabs
#define fabsf SDL_fabsf
#define floorf SDL_floorf
#define fmodf SDL_fmodf
#define pow SDL_pow
#define sinf SDL_sinf
#define sqrt SDL_sqrt
#define sqrtf SDL_sqrtf
#define tanf SDL_tanf
#define roundf SDL_roundf
#ifndef FLT_MAX
#define FLT_MAX 3.402823466e+38F
#endif
#undef HAVE_STDIO_H

#define NSVG_EXPORT static
#define NANOSVG_IMPLEMENTATION
#include "nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "nanosvgrast.h"

NSVGimage* tricksSvgParse(char* text) { return nsvgParse(text, "px", 96.0f); }

void tricksSvgDelete(NSVGimage* image) { nsvgDelete(image); }

float tricksSvgWidth(const NSVGimage* image) { return image->width > 0.0f ? image->width : 0.0f; }

float tricksSvgHeight(const NSVGimage* image) { return image->height > 0.0f ? image->height : 0.0f; }

/* One active-edge step of a subsample scanline, as the whole raster takes
 * it: edges ended go, the others move on, the list is sorted again, and
 * the edges begun join it. Returns 0 when out of memory. */
static int tricks__stepEdges(NSVGrasterizer* r, NSVGactiveEdge** active, int* e, float scany)
{
	NSVGactiveEdge** step = active;

	while (*step) {
		NSVGactiveEdge* z = *step;
		if (z->ey <= scany) {
			*step = z->next;
			nsvg__freeActive(r, z);
		} else {
			z->x += z->dx;
			step = &((*step)->next);
		}
	}

	for (;;) {
		int changed = 0;
		step = active;
		while (*step && (*step)->next) {
			if ((*step)->x > (*step)->next->x) {
				NSVGactiveEdge* t = *step;
				NSVGactiveEdge* q = t->next;
				t->next = q->next;
				q->next = t;
				*step = q;
				changed = 1;
			}
			step = &(*step)->next;
		}
		if (!changed) break;
	}

	while (*e < r->nedges && r->edges[*e].y0 <= scany) {
		if (r->edges[*e].y1 > scany) {
			NSVGactiveEdge* z = nsvg__addActive(r, &r->edges[*e], scany);
			if (z == NULL) return 0;
			if (*active == NULL) {
				*active = z;
			} else if (z->x < (*active)->x) {
				z->next = *active;
				*active = z;
			} else {
				NSVGactiveEdge* p = *active;
				while (p->next && p->next->x < z->x)
					p = p->next;
				z->next = p->next;
				p->next = z;
			}
		}
		(*e)++;
	}
	return 1;
}

/* nsvg__rasterizeSortedEdges for rows row0..row1-1. Rows before the first
 * edge's have nothing to step; rows between it and row0 are stepped and
 * not drawn. */
static int tricks__rasteriseRows(NSVGrasterizer* r, float tx, float ty, float scale, NSVGcachedPaint* cache,
                                 char fillRule, int row0, int row1)
{
	NSVGactiveEdge* active = NULL;
	int y, s;
	int e = 0;
	int maxWeight = (255 / NSVG__SUBSAMPLES);
	int xmin, xmax;
	int first = 0;
	float top;

	if (r->nedges == 0) return 1;
	/* The first edge's row, less one for its subsamples; never past row0
	 * (nor a float that no int holds). */
	top = r->edges[0].y0 / NSVG__SUBSAMPLES;
	if (top >= (float)row0) first = row0;
	else if (top >= 1.0f) first = (int)top - 1;

	for (y = first; y < row0; y++) {
		for (s = 0; s < NSVG__SUBSAMPLES; ++s) {
			float scany = (float)(y * NSVG__SUBSAMPLES + s) + 0.5f;
			if (!tricks__stepEdges(r, &active, &e, scany)) return 0;
		}
	}

	for (y = row0; y < row1; y++) {
		memset(r->scanline, 0, r->width);
		xmin = r->width;
		xmax = 0;
		for (s = 0; s < NSVG__SUBSAMPLES; ++s) {
			float scany = (float)(y * NSVG__SUBSAMPLES + s) + 0.5f;
			if (!tricks__stepEdges(r, &active, &e, scany)) return 0;
			if (active != NULL)
				nsvg__fillActiveEdges(r->scanline, r->width, active, maxWeight, &xmin, &xmax, fillRule);
		}
		if (xmin < 0) xmin = 0;
		if (xmax > r->width - 1) xmax = r->width - 1;
		if (xmin <= xmax) {
			nsvg__scanlineSolid(&r->bitmap[y * r->stride] + xmin * 4, xmax - xmin + 1, &r->scanline[xmin], xmin, y,
			                    tx, ty, scale, cache);
		}
	}
	return 1;
}

/* The edges of the shape's fill or stroke in place for the scanlines, as
 * nsvgRasterize puts them. */
static void tricks__placeEdges(NSVGrasterizer* r, float tx, float ty)
{
	int i;
	for (i = 0; i < r->nedges; i++) {
		NSVGedge* e = &r->edges[i];
		e->x0 = tx + e->x0;
		e->y0 = (ty + e->y0) * NSVG__SUBSAMPLES;
		e->x1 = tx + e->x1;
		e->y1 = (ty + e->y1) * NSVG__SUBSAMPLES;
	}
	if (r->nedges != 0)
		qsort(r->edges, r->nedges, sizeof(NSVGedge), nsvg__cmpEdge);
}

/* Rows of slack around a shape's bounds: its flattened points are worked
 * out afresh from the scaled control points, so they may stray a rounding
 * or two past the bounds, and a row's subsamples reach half a row. */
#define TRICKS__BOUNDS_SLACK 2.0f

/* How far past its path a stroke's outline can reach, in stroke widths
 * over two: a miter join up to the miter limit, a square cap's corner by
 * the square root of two, and a join inside a curve, which nanosvg mitres
 * with no limit but its cap on the extrusion (at most sqrt(600)), by
 * nearly 25. */
static float tricks__strokeReach(const NSVGshape* shape)
{
	const float innerJoin = 25.0f;
	return shape->miterLimit > innerJoin ? shape->miterLimit : innerJoin;
}

/* Whether no edge of the shape's fill (reach 0) or stroke can cross rows
 * row0..row1-1, so that the band may leave it out: the whole raster
 * would put nothing there either, and each shape's edges begin afresh.
 * Bounds that are not numbers leave the shape in. */
static int tricks__missesRows(const NSVGshape* shape, float scale, float reach, int row0, int row1)
{
	const float top = shape->bounds[1] * scale - reach - TRICKS__BOUNDS_SLACK;
	const float bottom = shape->bounds[3] * scale + reach + TRICKS__BOUNDS_SLACK;
	return bottom < (float)row0 || top > (float)row1;
}

static int tricks__rasteriseShapes(NSVGrasterizer* r, NSVGimage* image, float scale, int row0, int row1)
{
	const float tx = 0.0f, ty = 0.0f;
	NSVGshape* shape = NULL;
	NSVGcachedPaint cache;

	for (shape = image->shapes; shape != NULL; shape = shape->next) {
		const float halfWidth = shape->strokeWidth * scale * 0.5f;
		if (!(shape->flags & NSVG_FLAGS_VISIBLE))
			continue;

		if (shape->fill.type != NSVG_PAINT_NONE && !tricks__missesRows(shape, scale, 0.0f, row0, row1)) {
			nsvg__resetPool(r);
			r->freelist = NULL;
			r->nedges = 0;
			nsvg__flattenShape(r, shape, scale);
			tricks__placeEdges(r, tx, ty);
			nsvg__initPaint(&cache, &shape->fill, shape->opacity);
			if (!tricks__rasteriseRows(r, tx, ty, scale, &cache, shape->fillRule, row0, row1)) return 0;
		}
		if (shape->stroke.type != NSVG_PAINT_NONE && (shape->strokeWidth * scale) > 0.01f &&
		    !tricks__missesRows(shape, scale, halfWidth * tricks__strokeReach(shape), row0, row1)) {
			nsvg__resetPool(r);
			r->freelist = NULL;
			r->nedges = 0;
			nsvg__flattenShapeStroke(r, shape, scale);
			tricks__placeEdges(r, tx, ty);
			nsvg__initPaint(&cache, &shape->stroke, shape->opacity);
			if (!tricks__rasteriseRows(r, tx, ty, scale, &cache, NSVG_FILLRULE_NONZERO, row0, row1)) return 0;
		}
	}
	return 1;
}

/* The first half of nsvg__unpremultiplyAlpha, for the band's rows. */
static void tricks__unpremultiplyRows(unsigned char* image, int w, int stride, int row0, int row1)
{
	int x, y;
	for (y = row0; y < row1; y++) {
		unsigned char* row = &image[y * stride];
		for (x = 0; x < w; x++) {
			int r = row[0], g = row[1], b = row[2], a = row[3];
			if (a != 0) {
				row[0] = (unsigned char)(r * 255 / a);
				row[1] = (unsigned char)(g * 255 / a);
				row[2] = (unsigned char)(b * 255 / a);
			}
			row += 4;
		}
	}
}

int tricksSvgRasteriseRows(const NSVGimage* image, float scale, unsigned char* dst, int w, int h, int stride,
                           int row0, int row1)
{
	NSVGrasterizer* r;
	int i, ok;

	if (row0 < 0) row0 = 0;
	if (row1 > h) row1 = h;
	for (i = row0; i < row1; i++)
		memset(&dst[i * stride], 0, w * 4);

	r = nsvgCreateRasterizer();
	if (r == NULL) return 0;
	r->bitmap = dst;
	r->width = w;
	r->height = h;
	r->stride = stride;
	r->cscanline = w;
	r->scanline = (unsigned char*)malloc(w);
	ok = r->scanline != NULL && tricks__rasteriseShapes(r, (NSVGimage*)image, scale, row0, row1);
	nsvgDeleteRasterizer(r);
	if (ok) tricks__unpremultiplyRows(dst, w, stride, row0, row1);
	return ok;
}

/* The second half of nsvg__unpremultiplyAlpha. */
void tricksSvgDefringe(unsigned char* image, int w, int h, int stride)
{
	int x, y;
	for (y = 0; y < h; y++) {
		unsigned char* row = &image[y * stride];
		for (x = 0; x < w; x++) {
			int r = 0, g = 0, b = 0, a = row[3], n = 0;
			if (a == 0) {
				if (x - 1 > 0 && row[-1] != 0) {
					r += row[-4];
					g += row[-3];
					b += row[-2];
					n++;
				}
				if (x + 1 < w && row[7] != 0) {
					r += row[4];
					g += row[5];
					b += row[6];
					n++;
				}
				if (y - 1 > 0 && row[-stride + 3] != 0) {
					r += row[-stride];
					g += row[-stride + 1];
					b += row[-stride + 2];
					n++;
				}
				if (y + 1 < h && row[stride + 3] != 0) {
					r += row[stride];
					g += row[stride + 1];
					b += row[stride + 2];
					n++;
				}
				if (n > 0) {
					row[0] = (unsigned char)(r / n);
					row[1] = (unsigned char)(g / n);
					row[2] = (unsigned char)(b / n);
				}
			}
			row += 4;
		}
	}
}
