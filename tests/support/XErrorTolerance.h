#pragma once

// Desktop windows (dialogs) in tests meet X errors that no user sees: the display (Xvfb) runs no
// window manager, so the atoms one defines are missing and properties get set with atom None; and
// parallel test processes share the display, so a window of another process can vanish between a
// query of the window tree and the next request about it. The framework ignores X errors in a
// standalone program but leaves any other program with Xlib's default handler, which ends the
// process. The test programs ignore them too, and print each one but the missing atoms.
void tolerateXErrors();
