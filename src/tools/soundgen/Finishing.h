#pragma once

// The finishing chain every one-shot goes through after its raw strike: a raised-cosine
// attack, gentle tanh saturation, a 20 Hz DC blocker and a cosine fade that leaves the last
// 2 ms silent, so no sound ends on a click.

#include "Signal.h"

namespace kivo::soundgen {

// Multiplies the first `ms` by 0.5 (1 - cos(pi t / ms)).
void applyAttack(Signal& signal, double ms);
// x -> tanh(drive * x / peak): rounds the very first peak the way a real contact does.
void applyDrive(Signal& signal, double drive);
// One-pole DC blocker at 20 Hz.
void removeDc(Signal& signal);
// A 3 ms cosine fade that ends 2 ms before the end, then zeros.
void fadeOutTail(Signal& signal);

} // namespace kivo::soundgen
