// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The outside-text rules moved to text/, below the screens; this name stays
// only until the last test that includes it by its old path moves over.
#include "text/outside_text.h"
