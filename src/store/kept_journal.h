// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/game_database.h"

#include <QList>
#include <QString>

// The journal: a small SQLite file of the game's own beside its data file,
// where a result waits on disk while the data file cannot take it. Every entry
// is written and synced before the game says the result is safe; GameDatabase
// ::store_kept moves entries into the data file.
//
// A journal file that is not the game's (other tables, other columns) is never
// written or drained: the operations treat it as a journal that cannot be used.

// The journal of the data file `data_file`: "kelvora_data-kept.db" beside
// "kelvora_data.db".
QString journal_beside(const QString& data_file);

// Adds `record` to the journal, with `refused` when the data file refused it
// for good. It is on disk when this returns. Throws StoreError (naming the
// journal) when it cannot be written.
void journal_add(const QString& journal, const ScoreRecord& record, const QString& refused = {});

// Every entry of the journal, oldest first; none when there is no journal.
// Throws StoreError when it cannot be read or is not the game's.
QList<KeptResult> journal_entries(const QString& journal);
