#pragma once

#include <string>

struct _XDisplay;

namespace testing_support {

// Pointer input through the XTest extension, as fast as the X server takes it: for storms of
// events that xdotool would send one command at a time.
class FakeInput {
public:
    explicit FakeInput(const std::string& display);
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    void move(int x, int y);
    void click(int x, int y);  // left button, pressed and released at (x, y)
    // Hands everything sent so far to the X server and waits until it has taken it.
    void sync();

private:
    _XDisplay* display_;
};

}  // namespace testing_support
