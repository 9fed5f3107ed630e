// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/game_database.h"

#include <QList>
#include <QString>

#include <optional>

// Results the data file could not take yet, in the order their quizzes ended.
//
// A kept result waits on disk, in the journal beside the data file, so it
// outlives the game (a kill, a shutdown, a power cut); only where the journal
// cannot be written either (a full disk, a folder that is gone) does it wait in
// memory, for as long as the game runs. Every attempt moves what waits into
// the data file, each result exactly once and oldest first; one the file
// refuses for good is reported once and stays kept, and never keeps the others
// out.
class UnsavedResults {
public:
    // `journal` is the journal's path (journal_beside the data file).
    explicit UnsavedResults(QString journal = {});

    // Stores `record` after every result still waiting. When the file cannot
    // take it now, it is kept, on disk when possible (journal_failure() says
    // why not), and the file's StoreError is thrown. Answers the results the
    // file refused for the first time, `record` among them if it was.
    QList<Refusal> store(const GameDatabase& database, const ScoreRecord& record);

    // Stores every waiting result, oldest first. With nothing waiting it
    // does not open the data file, unless `refused_too` (start-up), which
    // also tries again the results the file once refused. Throws StoreError
    // when the file cannot take them now; they go on waiting.
    QList<Refusal> store_waiting(const GameDatabase& database, bool refused_too = false);

    // Results waiting for the file to be free, refused ones not counted.
    qsizetype waiting() const { return on_disk + in_memory().size(); }
    bool empty() const { return waiting() == 0; }
    // The waiting results that live in memory only (oldest first): lost when
    // the game ends before the file takes them.
    QList<ScoreRecord> in_memory() const;
    // Why the journal could not take the last result kept in memory.
    const std::optional<QString>& journal_failure() const { return journal_fault; }
    const QString& journal() const { return journal_path; }
    // The journal's sentence (JournalUnusable) when the last attempt found it
    // unusable and no earlier call told this same sentence; then nothing
    // until it changes.
    std::optional<QString> new_journal_problem();

private:
    // Moves results from memory into the journal, while it takes them.
    void keep_memory_on_disk();
    // Counts what waits in the journal, as it stands on disk.
    void count_on_disk();
    // One attempt to move the journal and memory into the data file; what
    // the file cannot take now, or refuses, stays kept, on disk if it can.
    QList<Refusal> drain(const GameDatabase& database);

    QString journal_path;
    QList<KeptResult> memory;
    qsizetype on_disk = 0;
    std::optional<QString> journal_fault;
    std::optional<QString> problem;
    std::optional<QString> told;
};
