// Draws the scene through a Graphics driver: children over parents, later
// siblings over earlier ones, the overlay over everything.
#pragma once
#include <cstdint>

namespace tk {
class Scene;
class Graphics;
class Motion;
// With motion, objects are drawn as their presentation says and the touch
// rings go over everything.
void drawScene(Scene& scene, Graphics& g, const Motion* motion = nullptr);
// A fingerprint of everything drawScene would draw now: two equal ones mean
// the same picture on the screen, so the second need not be drawn.
uint64_t sceneSignature(Scene& scene, const Motion* motion = nullptr);
}  // namespace tk
