// Start-up shared by the desktop, Android and headless entry points.
#pragma once

namespace tk {
int runApp(int argc, char** argv);
}
