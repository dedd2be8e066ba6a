/*
 * Sends pointer events over a display connection of its own, which the constructor opens and the
 * destructor closes. Moves and clicks may wait in Xlib's output buffer, so a burst should end with
 * sync().
 */
#include "fake_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace testing_support {

FakeInput::FakeInput(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) throw std::runtime_error("cannot open display " + display);
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor))
        throw std::runtime_error("no XTest on display " + display);
}

FakeInput::~FakeInput() { XCloseDisplay(display_); }

// Screen -1 is the one the pointer is on; CurrentTime, 0, is the delay.
void FakeInput::move(int x, int y) { XTestFakeMotionEvent(display_, -1, x, y, CurrentTime); }

void FakeInput::click(int x, int y) {
    move(x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
}

void FakeInput::sync() { XSync(display_, False); }

}  // namespace testing_support
