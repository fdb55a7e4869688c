// Draws the scene through a Graphics driver: children over parents, later
// siblings over earlier ones, the overlay over everything.
#pragma once

namespace tk {
class Scene;
class Graphics;
void drawScene(Scene& scene, Graphics& g);
}  // namespace tk
