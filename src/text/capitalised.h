// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// "Advance" for "advance": first letter upper case, the rest lower case.
QString capitalised(const QString& text);
