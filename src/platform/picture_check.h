// Whether the bytes of a picture file are well-formed enough to hand to an
// image decoder. Decoders are large and trusting: a damaged PNG has been
// seen to keep one busy for ever. So a picture is first walked here, with
// no decoding, and anything that is not plainly a PNG or an SVG of ours is
// refused with a reason that fits in one log line.
#pragma once
#include <cstddef>
#include <string>

namespace tk {

// The largest picture side we hand on, in pixels (natural size).
constexpr int kMaxPictureSide = 4096;
// The rasteriser's time grows with the shapes of a picture and their
// edges, each over the whole raster it covers: past these (our largest
// pictures have about 400 shapes and 1,500 path numbers) a picture could
// keep it busy for minutes.
constexpr size_t kMaxPictureShapes = 1000;
constexpr size_t kMaxPictureNumbers = 20000;

// Empty when fine, otherwise why not. PNG: signature, every chunk whole
// with a matching CRC, IHDR first with a sane size and format, IDATs in one
// run, IEND last and nothing after it.
std::string pngFault(const std::string& bytes);

// Empty when fine, otherwise why not. SVG: well-formed XML (balanced tags,
// quoted attributes, no NUL bytes, limited nesting) whose root element is
// <svg>, with a natural size within kMaxPictureSide (from its width and
// height in any absolute unit, or its viewBox) and at most
// kMaxPictureShapes shapes and kMaxPictureNumbers path numbers.
std::string svgFault(const std::string& bytes);
// The same, and the natural size the rasteriser gives it (0 x 0 on a fault).
std::string svgFault(const std::string& bytes, int& naturalW, int& naturalH);

}  // namespace tk
