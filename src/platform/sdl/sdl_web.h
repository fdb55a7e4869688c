// Inside platform/sdl/ only: what the game asks of the web page it runs
// in (web/shell.html and web/page.js), in a build for the browser. The
// other builds get the answers of a page that is not there.
#pragma once
#include <string>

#include "platform/input.h"

namespace tk::sdl::web {

// The page shows the canvas turned as the phone is: portrait when it is
// taller than wide. `fallback` where there is no page.
Orientation orientation(Orientation fallback);

// The latest reading of the phone's motion sensor (acceleration with
// gravity, m/s^2, as SDL's sensor API gives it) along the axes of the
// screen as it is turned now: x to its right, y to its top; false until
// the page has had one.
bool motion(float v[3]);

// The browser's back button or the phone's back gesture since the last
// call: the page keeps a history entry of its own to catch them.
int takeHistoryBacks();
// After a back that the game took as its back key, the entry is put back,
// so that the next one comes to the game too.
void rearmHistory();

// Sound may start once the player has touched the page (browsers let no
// page play sound before that).
bool playerHasTouched();

// The first frame is on the screen: the loading bar goes.
void firstFrameShown();

// A frame of the game took this long, in ms: kept in the page's
// Module.tricksFrameTimes when the page asks for them (its benchmark).
void frameTook(double ms);

// The game has ended (the back key on the main menu): the page covers
// the dead canvas with a way to start again.
void gameEnded();

// The player's language ("zh", "en"): the page's own words follow it.
void pageLanguage(const std::string& code);

}  // namespace tk::sdl::web
