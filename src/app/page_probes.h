// The game's named values ("mode", "playing", ...) offered to the web page
// that runs it, so that its tests read the game's state as a play script
// does: Module.ccall('tricks_probe', 'string', ['string'], ['mode']).
#pragma once

namespace tk {
class Engine;
// The engine the page asks; nothing outside a browser build.
void offerProbesToPage(Engine* engine);
}  // namespace tk
