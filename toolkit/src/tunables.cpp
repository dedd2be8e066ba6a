/*
 * Reaches the settings through a static pointer; share_tunables() aims it at an object that must
 * outlive its use.
 */
#include "tunables.h"

namespace toolkit {
namespace {

Tunables*& current() {
    static Tunables own;
    static Tunables* current = &own;
    return current;
}

}  // namespace

Tunables& tunables() { return *current(); }
void share_tunables(Tunables& program) { current() = &program; }

}  // namespace toolkit
