// Whether the bytes of a picture file are well-formed enough to hand to an
// image decoder. Decoders are large and trusting: a damaged PNG has been
// seen to keep one busy for ever. So a picture is first walked here, with
// no decoding, and anything that is not plainly a PNG or an SVG of ours is
// refused with a reason that fits in one log line.
#pragma once
#include <string>

namespace tk {

// The largest picture side we hand on, in pixels (natural size).
constexpr int kMaxPictureSide = 4096;

// Empty when fine, otherwise why not. PNG: signature, every chunk whole
// with a matching CRC, IHDR first with a sane size and format, IDATs in one
// run, IEND last and nothing after it.
std::string pngFault(const std::string& bytes);

// Empty when fine, otherwise why not. SVG: well-formed XML (balanced tags,
// quoted attributes, no NUL bytes, limited nesting) whose root element is
// <svg>, with a natural size within kMaxPictureSide.
std::string svgFault(const std::string& bytes);
// The same, and the natural size from the root's width and height when both
// are whole pixel lengths; 0 x 0 when the rasteriser must be asked.
std::string svgFault(const std::string& bytes, int& naturalW, int& naturalH);

}  // namespace tk
