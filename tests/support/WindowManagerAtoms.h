#pragma once

// The tests' display (Xvfb) runs no window manager, so the atoms a window manager defines are
// missing, and a window on the desktop (a dialog) sets properties with atom None. The framework
// ignores such errors in a standalone program but leaves the test program with Xlib's default
// handler, which ends the process. This lets exactly those errors pass; every other X error still
// goes to the previous handler.
void tolerateMissingWindowManagerAtoms();
