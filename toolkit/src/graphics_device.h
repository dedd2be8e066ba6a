#pragma once

namespace toolkit {

// Whether the machine has a graphics device (a card or render node under /dev/dri). Without one,
// GL runs on a software rasterizer only, and the engine draws on its CPU path instead.
bool graphics_device_present();

}  // namespace toolkit
