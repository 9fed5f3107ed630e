// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include <memory>

// The application of a program with a window. Where no window can be shown
// (no display is set, or the one set cannot be opened), Qt would abort with a
// page about its plugins; instead this says so in one plain line on standard
// error, naming `program`, and ends the process with status 1. `argc` must
// outlive the application.
std::unique_ptr<QApplication> application_or_exit(int& argc, char** argv, const char* program);
