// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>

// The one engine every draw of the game comes from: seeded once at start-up
// from the system's entropy, or by a test for a repeatable game.
using Random = std::mt19937;
