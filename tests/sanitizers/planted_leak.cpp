// Leaks on purpose, then ends as every program of ours ends: the sanitizer build's leak check
// must report the leak, or a leak in our code would pass unseen.
#include <string>

#include "toolkit/application.h"

namespace {

std::string* volatile held = nullptr;

[[gnu::noinline]] void plant_leak() {
    held = new std::string(4096, 'x');
    held = nullptr;  // the last pointer to it gone
}

}  // namespace

int main() {
    plant_leak();
    toolkit::end_program();
}
