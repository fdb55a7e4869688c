// Draws the scene through a Graphics driver: children over parents, later
// siblings over earlier ones, the overlay over everything.
#pragma once
#include <cstdint>

#include "platform/math.h"

namespace tk {
class Scene;
class Graphics;
class Motion;
class TextTable;
struct TemplateDef;
// With motion, objects are drawn as their presentation says and the touch
// rings go over everything. Texts and pictures are drawn in the table's
// language (Chinese, as they stand, without one).
void drawScene(Scene& scene, Graphics& g, const Motion* motion = nullptr, const TextTable* texts = nullptr);
// A fingerprint of everything drawScene would draw now: two equal ones mean
// the same picture on the screen, so the second need not be drawn.
uint64_t sceneSignature(Scene& scene, const Motion* motion = nullptr, const TextTable* texts = nullptr);
// Hands the pictures of what is hidden now (a panel not shown yet, a
// dialog) to Graphics::foresee, in the scene's order, until one takes
// work: one frame's share. False when none did.
bool foreseeHidden(Scene& scene, Graphics& g, const TextTable* texts = nullptr);
// The same for the pictures of a copy of the template not built yet, under
// a parent of that world scale: each at its size, wherever it is placed.
bool foreseeTemplate(const TemplateDef& def, Vec3 parentScale, Graphics& g, const TextTable* texts = nullptr);
}  // namespace tk
