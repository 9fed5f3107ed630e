// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/game_database.h"

#include <QList>
#include <QString>

#include <optional>

namespace SQLite {
class Database;
}

// The journal: a small SQLite file of the game's own beside its data file,
// where a result waits on disk while the data file cannot take it. Every entry
// is written and synced before the game says the result is safe; GameDatabase
// ::store_kept moves entries into the data file.
//
// Only a plain file of the game's own is a journal: a link (to anywhere, or
// nowhere), a file with a second name, the data file itself, a folder, a
// special file or a file in write-ahead logging is unusable, for reading and
// keeping alike, and is looked at without being opened by the engine, which
// would follow the link or write beside it. The one check of that is made
// before every open.
//
// The journal is outside input like any file on the disk: before anything is
// taken from it or added to it, the engine's integrity check must pass, its
// version must be the game's, its one table must be the game's, and every
// entry must match its checksum. A journal that fails any of that is never
// written, never drained and never deleted: it is left byte for byte as it
// is, and named (JournalUnusable) so that a grown-up can look into it. It
// never stops a result from going into the data file.

// The version written into every journal (`PRAGMA user_version`). A journal
// of the first version has no version (0) and no checksums; it is read when
// its values are of the kinds the game wrote, and upgraded, in the same
// transaction, by the first change the game makes to it.
constexpr int journal_version = 2;

// The journal of the data file `data_file`: "kelvora_data-kept.db" beside
// "kelvora_data.db".
QString journal_beside(const QString& data_file);

// A journal the game cannot use. what() is a plain sentence that names the
// journal, says what is wrong with it, that scores may be inside it and that
// the game changed nothing in it.
class JournalUnusable : public StoreError {
public:
    JournalUnusable(const QString& journal, const QString& what_is_wrong, int extended_code);
};

// Adds `record` to the journal, with `refused` when the data file refused it
// for good. It is on disk, synced, when this returns. Throws JournalUnusable
// when the journal fails its checks (nothing written), StoreError naming the
// journal when it cannot be written.
void journal_add(const QString& journal, const ScoreRecord& record, const QString& refused = {});

// Whether anything is at `journal`: a file, a folder, a link (one that points
// nowhere too).
bool something_at(const QString& journal);

// Every entry of the journal, oldest first; none when there is no journal.
// Throws JournalUnusable or StoreError (naming the journal) when it cannot be
// read whole. Never writes.
QList<KeptResult> journal_entries(const QString& journal);

// --- For the data file's store, which attaches the journal ---

// Every entry of the journal attached to `db` as `schema` ("main" or the
// attached name), checked as above; throws JournalUnusable naming `journal`
// when a check fails. An empty file holds no entries. With `upgrade`, a
// journal of the first version is brought to this one (the caller's
// transaction must be open for writing).
QList<KeptResult> checked_entries(SQLite::Database& db, const QString& schema,
                                  const QString& journal, bool upgrade);

// Attaches the journal (which is there) to `db` as "kept", or answers why it
// cannot be used (JournalUnusable's sentence), leaving it unattached. Its
// contents are checked by checked_entries.
std::optional<QString> attach_journal(SQLite::Database& db, const QString& journal);

// Marks the entry `kept` of the journal attached as `schema` refused for good
// with `kept.refused`, its checksum made anew.
void mark_refused(SQLite::Database& db, const QString& schema, const KeptResult& kept);

// Removes the entry `id` of the journal attached as `schema`.
void remove_entry(SQLite::Database& db, const QString& schema, qint64 id);
