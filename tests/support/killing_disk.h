// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A disk under a program that dies: the process kills itself (SIGKILL) at
// the n-th change it asks of the disk (a write, a sync, a truncation or a
// deletion of a file), so a test can stop a store at every moment of it.
// Install it in a forked child only.

#include "vfs_layer.h"

#include <csignal>

namespace killing_disk {

inline int countdown = 0;

inline void change() {
    if (countdown <= 0) return;
    --countdown;
    if (countdown == 0) std::raise(SIGKILL);
}

// Every connection opened from now on dies at the `changes`-th change.
inline void install(int changes) {
    countdown = changes;
    vfs_layer::install({change, nullptr});
}

}  // namespace killing_disk
