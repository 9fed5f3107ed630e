// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "progress/class_results.h"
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

// What kept a file out of the figures, as a parent's report tells it.
enum class FileProblem {
    none,        // read
    reading,     // not read yet
    busy,        // locked by another program
    missing,     // no such file
    not_game,    // a folder, an empty file, another kind of file, another program's database
    damaged,     // a database the engine finds damaged (or not one at all)
    half_saved,  // left with its journal beside it
    unreadable,  // could not be opened or read
};
// The problem of a reading (read_data_file's).
FileProblem problem_of(const FileReading& reading);

// One plain line for a parent about a file of the game the figures leave
// out, naming it by its folder when it has the game's own file name: "The
// file from pc27 is damaged: quizzes stored there are not in this report".
// Empty for a file read and for one that is not the game's.
QString parent_line(const QString& path, FileProblem problem);

// A name (a child's, as stored) made fit to be a file's name on any file
// system: characters that some system refuses (control characters, / \ : * ?
// " < > |) become "_", runs of spaces one, no leading or trailing space or
// dot, at most 60 characters (240 bytes in UTF-8), a name that Windows keeps
// for devices (CON, NUL, COM1 ...) prefixed; "child" for an empty name.
QString safe_file_name(const QString& name);

// The class read from `paths` (files, or folders standing for the data files
// under them) at once, without a window: a file locked by another program is
// tried again up to `tries` times a second apart. `left_out` gets the
// parent_line of each file of the game not read; answers the class and, in
// `read`, how many files were read.
ClassResults read_class(const QStringList& paths, QStringList& left_out, int& read, int tries = 3);
