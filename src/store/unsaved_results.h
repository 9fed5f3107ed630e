// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/game_database.h"

#include <QList>

// Results the data file could not take yet, in the order their quizzes ended.
// They live only in memory, for as long as the game runs; every later step that
// opens the file stores them first.
//
// A waiting result leaves the list only once the transaction that stored it
// has committed, and all waiting results go in one transaction, so each is
// stored exactly once and in order, whatever fails in between.
class UnsavedResults {
public:
    // Stores `record` after every result still waiting. On failure `record`
    // waits too (last) and StoreError is thrown.
    void store(const GameDatabase& database, const ScoreRecord& record);

    // Stores every waiting result, oldest first: either all of them, leaving
    // the list empty, or (when it throws StoreError) none. With nothing
    // waiting it does not open the file.
    void store_waiting(const GameDatabase& database);

    bool empty() const { return records.isEmpty(); }
    const QList<ScoreRecord>& waiting() const { return records; }

private:
    QList<ScoreRecord> records;
};
