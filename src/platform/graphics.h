// What a driver must provide to draw the canvas. Coordinates handed to
// Graphics are canvas pixels with the origin at the TOP left, y down: the
// scene renderer has already flipped the scene's y-up world.
#pragma once
#include <string>

#include "platform/math.h"

namespace tk {

enum class Align { Left, Center, Right };

struct DrawQuad {
    float cx = 0, cy = 0;  // centre, canvas pixels, y down
    float w = 0, h = 0;    // size before rotation; negative flips
    float angle = 0;       // degrees, clockwise on screen
};

struct TextStyle {
    int size = 24;
    Color color{40, 40, 40, 255};
    Align align = Align::Center;
    bool wrap = true;
    float lineSpacing = 1.15f;
};

class Graphics {
public:
    static constexpr int kCanvasW = 960;
    static constexpr int kCanvasH = 540;
    virtual ~Graphics() = default;

    virtual void beginFrame(Color clear) = 0;
    virtual void endFrame() = 0;
    // What was on the target is lost (a window uncovered or resized): the
    // next frame draws every pixel, not only what changed.
    virtual void repaintAll() {}

    // A picture by resource path ("levelPic/open/5"); returns false (and the
    // caller draws nothing) when it cannot be loaded. A missing picture is
    // logged once per path by the driver.
    // uvOffset/uvScale select part of the texture, wrapping around (strips).
    virtual bool drawPicture(const std::string& resourcePath, const DrawQuad& q, Color tint, Vec2 uvOffset,
                             Vec2 uvScale) = 0;
    // A frame with nothing to draw begins handing on the pictures that may
    // come next (below).
    virtual void beginForesight() {}
    // What was handed on to be prepared and is not yet is let go: other
    // pictures may come next now.
    virtual void forgetForeseen() {}
    // A picture not on the screen yet but that may come next, at the quad
    // it would be drawn in: the driver may prepare it ahead. True when that
    // took work, so the caller leaves the rest for another frame.
    virtual bool foresee(const std::string& resourcePath, const DrawQuad& q, Vec2 uvScale) {
        (void)resourcePath;
        (void)q;
        (void)uvScale;
        return false;
    }
    // Whether the last frame with nothing to draw still found pictures to
    // prepare, or those handed on are still being prepared.
    virtual bool foreseeing() const { return false; }
    virtual void fillQuad(const DrawQuad& q, Color color) = 0;
    // Draws UTF-8 text into the box q (wrapping, alignment and vertical
    // centring inside the box). Text is expected with "\n" line breaks only.
    virtual void drawText(const std::string& utf8, const DrawQuad& box, const TextStyle& style) = 0;

    // Width in pixels of a UTF-8 run at a font size (for line breaking).
    virtual int measureText(const std::string& utf8, int size) = 0;

    // Writes the last finished frame to a PNG file; false on failure.
    virtual bool savePng(const std::string& filePath) = 0;
};

}  // namespace tk
