// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/result_reader.h"

#include <QString>
#include <QStringList>

// The files a path given by a grown-up stands for: a folder (as a teacher
// gathers every PC's file in one, each in a folder of its own) stands for
// every file ending in ".db" under it at any depth, in path order; anything
// else for itself.
QStringList data_files_under(const QString& path);

// Reads a data file as read_results does, first naming what a file plainly
// is not: a folder, an empty file, no file at all, or a file that is no
// database. The sentence names the file as it is and says what to do.
FileReading read_data_file(const QString& path, int file_index = 0);
