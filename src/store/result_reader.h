// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/game_database.h"

#include <QList>
#include <QString>

// One stored result, with every value in the kind it was stored as: a file
// another program wrote may hold a text where the game writes a number, and
// an older file lacks the age, level and difficulty columns (read as no value).
struct StoredResult {
    DbValue name, age, score, level, difficulty, time_stamp, date_stamp, status;
    qint64 row_id = 0;  // the order the game appended it in, within its file
    int file = 0;       // index of the file it came from, in the caller's list
};
// Its values hold no pointer into themselves (a QString is relocatable, and
// so is a variant of it and plain numbers): a list of a hundred thousand of
// them grows by moving its bytes, not each result.
Q_DECLARE_TYPEINFO(StoredResult, Q_RELOCATABLE_TYPE);

// A child registered in a data file (its players table), as stored.
struct RegisteredPlayer {
    DbValue name, age, grade;
    int file = 0;
};

// What reading one data file gave.
struct FileReading {
    enum class Outcome {
        read,     // `results` holds every stored result
        busy,     // another program holds the file locked; try again later
        missing,  // there is no file at that path (none is made)
        refused,  // not a data file of the game, damaged, or unreadable
    };
    Outcome outcome = Outcome::refused;
    QList<StoredResult> results;
    // With `read`: every registered child, played or not (none when the file
    // has no players table).
    QList<RegisteredPlayer> players;
    // For every outcome but `read`: a plain sentence naming the file (its
    // absolute path), fit to be shown as it is.
    QString sentence;
};

// Reads every result of the game's data file `path`, tagging each with
// `file_index`. Read-only in every sense: the file is opened with the
// engine's read-only open, so no journal, write-ahead log or table is made
// and an older layout is not upgraded. A lock held by another program is not
// waited for (answers `busy` at once), so a caller may retry on a timer.
// Never throws. Safe to call from any thread; each call has its own
// connection, closed before it returns.
FileReading read_results(const QString& path, int file_index = 0);
