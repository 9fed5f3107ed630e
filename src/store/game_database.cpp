// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/game_database.h"

#include "store/kept_journal.h"
#include "store/sql_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace {

using sql::fail;
using sql::text_of;
using sql::utf8;
using sql::value_of;

// A lock held by another program for a moment is waited for this long.
constexpr int busy_timeout_ms = 1000;

const char* const create_players =
    "CREATE TABLE IF NOT EXISTS players (id INTEGER PRIMARY KEY, name TEXT UNIQUE, age INTEGER, "
    "grade TEXT)";
const char* const create_scoreboard =
    "CREATE TABLE scoreboard (id INTEGER PRIMARY KEY, name TEXT, age INTEGER, score INTEGER, "
    "level INTEGER, difficulty TEXT, time_stamp TEXT, date_stamp TEXT, status TEXT)";

struct LateColumn {
    const char* name;
    const char* statement;
};
const LateColumn late_columns[] = {
    {"age", "ALTER TABLE scoreboard ADD COLUMN age INTEGER"},
    {"level", "ALTER TABLE scoreboard ADD COLUMN level INTEGER"},
    {"difficulty", "ALTER TABLE scoreboard ADD COLUMN difficulty TEXT"},
};

// Opens (and, when missing, creates) the file. The connection closes when the
// returned object goes out of scope.
//
// A commit is on disk once it returns, and stays there through a power cut:
// EXTRA also syncs the folder once the rollback journal is deleted, without
// which the journal could come back after the cut and undo the commit.
SQLite::Database connect(const QString& file) {
    SQLite::Database db(utf8(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, busy_timeout_ms);
    db.exec("PRAGMA synchronous = EXTRA");
    return db;
}

QString journal_mode(SQLite::Database& db, const char* schema) {
    SQLite::Statement mode(
        db, QStringLiteral("PRAGMA %1.journal_mode").arg(QLatin1String(schema)).toStdString());
    return mode.executeStep() ? text_of(mode.getColumn(0)).toLower() : QString();
}

// A file another program switched to write-ahead logging (a database viewer
// or a backup tool can) goes back to the rollback journal: only with that
// does a transaction over the data file and the kept results' journal commit
// in both or in neither. While another connection holds the file that cannot
// be done, and the file stays as it is.
void back_to_rollback_journal(SQLite::Database& db) {
    if (journal_mode(db, "main") != QLatin1String("wal")) return;
    try {
        db.exec("PRAGMA main.journal_mode = DELETE");
    } catch (const SQLite::Exception&) {  // NOLINT(bugprone-empty-catch)
        // Busy: the store leaves the journal's entries waiting.
    }
}

QStringList columns_of(SQLite::Database& db, const char* table) {
    QStringList columns;
    SQLite::Statement info(db, std::string("PRAGMA table_info(") + table + ")");
    while (info.executeStep()) columns << text_of(info.getColumn(1));
    return columns;
}

// The columns without which a table is not the game's, whatever its age.
const char* const players_needs[] = {"name", "age", "grade"};
const char* const scoreboard_needs[] = {"name", "score", "time_stamp", "date_stamp", "status"};

template <std::size_t count>
void check_table(const QString& file, const QStringList& columns, const char* table,
                 const char* const (&needs)[count]) {
    if (columns.isEmpty()) return;  // not there yet: the game makes it
    for (const char* column : needs) {
        if (!columns.contains(QLatin1String(column))) {
            sql::refuse(file, QStringLiteral("its table \"%1\" has no column \"%2\"")
                                  .arg(QLatin1String(table), QLatin1String(column)));
        }
    }
}

// The name of the super-journal a hot rollback journal points to, as the
// engine writes it at the journal's end (the name, its length, a checksum and
// the journal's magic number), or nothing when it points to none or is not
// hot. The engine takes a journal whose first byte is zero (its header not
// yet written when the power went) as no hot journal, and never rolls back
// through it.
QByteArray super_journal_named_by(const QString& journal) {
    static const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    QFile file(journal);
    if (QFileInfo(journal).isSymLink() || !file.open(QIODevice::ReadOnly)) return {};
    const qint64 size = file.size();
    if (size < 16 || file.peek(1) == QByteArray(1, '\0') || !file.seek(size - 16)) return {};
    const QByteArray tail = file.read(16);
    if (tail.size() != 16 || std::memcmp(tail.constData() + 8, magic, sizeof magic) != 0) return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(tail.constData());
    const qint64 length =
        (qint64(bytes[0]) << 24) | (qint64(bytes[1]) << 16) | (qint64(bytes[2]) << 8) | bytes[3];
    if (length <= 0 || length > size - 16 || !file.seek(size - 16 - length)) return {};
    QByteArray name = file.read(length);
    name.truncate(qsizetype(std::strlen(name.constData())));
    return name;
}

// A commit over the data file and the kept-scores file goes through a
// super-journal beside the data file ("kelvora_data.db-mj" and nine
// hexadecimal digits). A power cut after both rollback journals are gone and
// before it is deleted leaves it behind, and nothing else removes it. As the
// engine itself decides, it may go once no hot rollback journal points to
// it: one that does would be rolled back through it. The
// caller holds the data file's write lock, so no commit of another game is
// under way.
void remove_stale_super_journals(const QString& file) {
    const QFileInfo data(file);
    const QDir folder = data.absoluteDir();
    const QString prefix = data.fileName() + QStringLiteral("-mj");
    for (const QString& name :
         folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString suffix = name.mid(prefix.size());
        const bool engines =
            suffix.size() == 9 && std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
                return c.isDigit() || (c >= u'A' && c <= u'F');
            });
        const QString super = folder.filePath(name);
        const QFileInfo info(super);
        if (!engines || info.isSymLink() || !info.isFile()) continue;
        // The journals it names, and those of the game's two files.
        QFile record(super);
        if (!record.open(QIODevice::ReadOnly)) continue;
        QStringList children;
        for (const QByteArray& child : record.read(1 << 16).split('\0')) {
            if (!child.isEmpty()) children << QFile::decodeName(child);
        }
        children << file + QStringLiteral("-journal")
                 << journal_beside(file) + QStringLiteral("-journal");
        const bool still_named =
            std::any_of(children.cbegin(), children.cend(), [&name](const QString& child) {
                const QByteArray named = super_journal_named_by(child);
                return !named.isEmpty() && QFileInfo(QFile::decodeName(named)).fileName() == name;
            });
        if (!still_named) QFile::remove(super);
    }
}

// Both tables, and on an older scoreboard the columns it lacks. Every check
// that may refuse the file runs before the first change, and the changes are
// one transaction: a refused or failing file is left exactly as it was.
//
// The write lock comes first, before the file is read: two games started at
// the same moment in an empty folder would otherwise both read an empty file,
// and the engine turns the second away at once instead of letting it wait.
// So the second waits for its twin and then finds the tables made.
void prepare(const QString& file, SQLite::Database& db) {
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    const QStringList players = columns_of(db, "players");
    const QStringList scoreboard = columns_of(db, "scoreboard");
    check_table(file, players, "players", players_needs);
    check_table(file, scoreboard, "scoreboard", scoreboard_needs);
    remove_stale_super_journals(file);

    db.exec(create_players);
    if (scoreboard.isEmpty()) {
        db.exec(create_scoreboard);
    } else {
        for (const LateColumn& late : late_columns) {
            if (!scoreboard.contains(QLatin1String(late.name))) db.exec(late.statement);
        }
    }
    transaction.commit();
}

bool has_both_tables(SQLite::Database& db) {
    SQLite::Statement count(db,
                            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                            "('players', 'scoreboard')");
    count.executeStep();
    return count.getColumn(0).getInt() == 2;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Runs one operation on its own connection and turns an engine failure into
// StoreError. Unless `first_preparation`, a file without its tables is
// prepared again first.
template <typename Operation>
auto with_connection(const QString& file, const StoreHooks& hooks, Operation&& operation,
                     bool first_preparation = false) {
    try {
        SQLite::Database db = connect(file);
        if (hooks.on_connect) hooks.on_connect(db.getHandle());
        back_to_rollback_journal(db);
        if (!first_preparation && !has_both_tables(db)) {
            prepare(file, db);
            if (hooks.on_prepared_again) hooks.on_prepared_again();
        }
        return operation(db);
    } catch (const SQLite::Exception& error) {
        fail(file, error);
    }
}

}  // namespace

FileState file_state(const QString& file) {
    const QFileInfo folder(QFileInfo(file).absolutePath());
    return {folder.isDir(), folder.isDir() && folder.isWritable()};
}

QString fault_sentence(const QString& file, int extended_code, const QString& engine_message,
                       const FileState& state) {
    const QString name = quoted(file);
    const QString folder = quoted(QFileInfo(file).absolutePath());
    QString what;
    switch (extended_code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            what = QStringLiteral(
                       "The game's data file %1 is locked by another program. Close the other "
                       "program that has the file open (a database viewer, a backup or a "
                       "copying tool), then try again.")
                       .arg(name);
            break;
        case SQLITE_FULL:
            what = QStringLiteral(
                       "The disk that holds the game's data file %1 is full. Free some space on "
                       "that disk (empty the bin, delete files nobody needs), then try again.")
                       .arg(name);
            break;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            what = QStringLiteral(
                       "The file %1 is not a data file of this game, or it is damaged. The game "
                       "leaves it exactly as it is. Move it to another folder or rename it, and "
                       "the game starts with a new, empty data file; keep it if it may hold "
                       "results you want.")
                       .arg(name);
            break;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
            if (extended_code == SQLITE_READONLY_DBMOVED) {
                what = QStringLiteral(
                           "The game's data file %1 was deleted while the game ran. Try again: "
                           "the game makes a new one.")
                           .arg(name);
            } else if (!state.folder_exists) {
                what = QStringLiteral(
                           "The folder %1 that holds the game's data file %2 no longer exists. "
                           "Put the folder back, or close the game and start it from a folder "
                           "you may write to.")
                           .arg(folder, name);
            } else if (!state.folder_writable) {
                what = QStringLiteral(
                           "The folder %1 is read-only, so the game cannot create or change its "
                           "data file %2 there. Start the game from a folder you may write to, "
                           "or ask whoever looks after this PC to allow writing in that folder.")
                           .arg(folder, name);
            } else if ((extended_code & 0xff) == SQLITE_READONLY) {
                what = QStringLiteral(
                           "The game's data file %1 is read-only: the game may read it but not "
                           "change it. Allow writing to the file (in its properties), or ask "
                           "whoever looks after this PC to do so.")
                           .arg(name);
            } else {
                what = QStringLiteral(
                           "The game could not open its data file %1. Check that it is a file "
                           "(not a folder) and that you may read and write it, then try again.")
                           .arg(name);
            }
            break;
        case SQLITE_IOERR:
            what = QStringLiteral(
                       "The game could not read or write its data file %1: the disk may have "
                       "been removed or may be failing. Check the disk, then try again.")
                       .arg(name);
            break;
        default:
            what = QStringLiteral(
                       "The game could not use its data file %1. Close other programs that use "
                       "it and try again; if that does not help, restart the game.")
                       .arg(name);
            break;
    }
    if (engine_message.isEmpty()) return what;
    return what + QStringLiteral(" (The engine said: %1.)").arg(engine_message);
}

std::optional<QString> read_only_sentence(const QString& file) {
    const QFileInfo info(file);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    FileState state;
    int code = 0;
    // access() answers for the person running the game, and for a read-only
    // disk even for root.
    if (::access(folder.constData(), F_OK) == 0 && ::access(folder.constData(), W_OK) != 0) {
        state.folder_writable = false;
        code = SQLITE_CANTOPEN;
    } else if (::access(name.constData(), F_OK) == 0 && ::access(name.constData(), W_OK) != 0) {
        code = SQLITE_READONLY;
    } else {
        return std::nullopt;
    }
    return fault_sentence(info.absoluteFilePath(), code, {}, state) +
           QStringLiteral(
               " Until then the game shows its players and scores, but cannot save "
               "new players or scores.");
}

QString prepared_again_sentence(const QString& file) {
    return QStringLiteral(
               "The game's data file %1 was deleted or emptied while the game ran. The game has "
               "made it ready again and goes on, but the profiles and scores saved before are "
               "not in it. If you have a copy of the old file, close the game and put the copy "
               "back.")
        .arg(quoted(file));
}

StoreError::StoreError(const QString& sentence, int extended_code)
    : std::runtime_error(sentence.toStdString()), code(extended_code) {}

GameDatabase::GameDatabase(QString path, StoreHooks store_hooks)
    : file(std::move(path)), hooks(std::move(store_hooks)) {}

void GameDatabase::init_database() const {
    const auto prepare_file = [this](SQLite::Database& db) {
        prepare(file, db);
    };
    with_connection(file, hooks, prepare_file, true);
}

GameDatabase::AddPlayer GameDatabase::add_player(const QString& name, qint64 age,
                                                 const QString& grade) const {
    return with_connection(file, hooks, [&](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT INTO players (name, age, grade) VALUES (?, ?, ?)");
        insert.bind(1, utf8(name));
        insert.bind(2, static_cast<int64_t>(age));
        insert.bind(3, utf8(grade));
        try {
            insert.exec();
        } catch (const SQLite::Exception& error) {
            if (error.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE)
                return AddPlayer::duplicate_name;
            throw;
        }
        return AddPlayer::added;
    });
}

QList<Profile> GameDatabase::list_profiles() const {
    return with_connection(file, hooks, [](SQLite::Database& db) {
        QList<Profile> profiles;
        SQLite::Statement select(db, "SELECT name, age, grade FROM players ORDER BY name LIMIT 4");
        while (select.executeStep()) {
            const StoredBytes stored = sql::bytes_of(select.getColumn(0));
            profiles.append({text_of(select.getColumn(0)), value_of(select.getColumn(1)),
                             text_of(select.getColumn(2)), stored});
        }
        return profiles;
    });
}

void GameDatabase::add_result(const ScoreRecord& record) const {
    with_connection(file, hooks, [&record](SQLite::Database& db) {
        SQLite::Statement insert(db,
                                 "INSERT INTO scoreboard (name, age, score, level, difficulty, "
                                 "time_stamp, date_stamp, status) VALUES (?,?,?,?,?,?,?,?)");
        sql::bind_record(insert, record);
        insert.exec();
    });
}

namespace {

// Where a result of one store comes from: the journal (its entry's id) or
// the caller's list (its index there).
struct Source {
    bool journal = false;
    qint64 key = 0;
    friend bool operator==(const Source&, const Source&) = default;
};

// A refusal that took the whole transaction with it (a trigger's
// RAISE(ROLLBACK)): the store starts again without that result.
struct TransactionLost {
    Source source;
    QString reason;
};

// Whether the row just inserted is in the scoreboard with the values bound:
// a trigger may drop it without a word (RAISE(IGNORE)) or take it out again.
bool row_is_there(SQLite::Database& db, const ScoreRecord& record) {
    if (db.getChanges() != 1) return false;
    SQLite::Statement check(db,
                            "SELECT count(*) FROM main.scoreboard WHERE rowid = ?9 AND name IS ?1 "
                            "AND age IS ?2 AND score IS ?3 AND level IS ?4 AND difficulty IS ?5 "
                            "AND time_stamp IS ?6 AND date_stamp IS ?7 AND status IS ?8");
    sql::bind_record(check, record);
    check.bind(9, static_cast<int64_t>(db.getLastInsertRowid()));
    return check.executeStep() && check.getColumn(0).getInt() == 1;
}

const char* const dropped_reason =
    "the file took the score without an error but did not keep it: a rule in the file (a "
    "trigger) drops or changes it";

}  // namespace

GameDatabase::Kept GameDatabase::store_kept(const QString& journal,
                                            QList<KeptResult>& extra) const {
    return with_connection(file, hooks, [&](SQLite::Database& db) {
        Kept outcome;
        bool drain = false;
        if (something_at(journal)) {
            outcome.journal_problem = attach_journal(db, journal);
            // Under write-ahead logging a transaction over two files is not
            // one commit: the journal's entries wait for the rollback journal.
            drain = !outcome.journal_problem && journal_mode(db, "main") != QLatin1String("wal");
        }

        SQLite::Statement insert(db,
                                 "INSERT INTO main.scoreboard (name, age, score, level, "
                                 "difficulty, time_stamp, date_stamp, status) VALUES "
                                 "(?,?,?,?,?,?,?,?)");
        // Refused in an earlier round of this store, with the reason.
        QList<std::pair<Source, QString>> lost_before;
        for (;;) {
            QList<Refusal> refusals;
            QList<KeptResult> waiting;
            QList<KeptResult> after = extra;
            try {
                SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
                if (drain) waiting = checked_entries(db, QStringLiteral("kept"), journal, true);
                // Each result on its own: one the file refuses is taken back
                // alone.
                auto store_one = [&](KeptResult& kept, Source source) {
                    QString reason;
                    for (const auto& [lost, why] : lost_before) {
                        if (lost == source) reason = why;
                    }
                    if (reason.isEmpty()) {
                        db.exec("SAVEPOINT one_result");
                        try {
                            insert.reset();
                            sql::bind_record(insert, kept.record);
                            insert.exec();
                            if (row_is_there(db, kept.record)) {
                                if (source.journal)
                                    remove_entry(db, QStringLiteral("kept"), kept.journal_id);
                                db.exec("RELEASE one_result");
                                return true;
                            }
                            reason = QString::fromLatin1(dropped_reason);
                        } catch (const SQLite::Exception& error) {
                            // Anything but a refusal of this one result ends
                            // the whole attempt, and it is rolled back.
                            if (!sql::refused_for_good(error.getExtendedErrorCode())) throw;
                            // A reset would report the refusal again, for the
                            // next result.
                            insert.tryReset();
                            if (sqlite3_get_autocommit(db.getHandle()) != 0) {
                                throw TransactionLost{source, QString::fromUtf8(error.what())};
                            }
                            reason = QString::fromUtf8(error.what());
                        }
                        db.exec("ROLLBACK TO one_result");
                        db.exec("RELEASE one_result");
                    }
                    if (kept.refused.isEmpty()) {
                        kept.refused = reason;
                        refusals.append({kept.record, kept.refused});
                        if (source.journal) mark_refused(db, QStringLiteral("kept"), kept);
                    }
                    return false;
                };
                for (KeptResult& kept : waiting) store_one(kept, {true, kept.journal_id});
                // What becomes of `extra` holds only once the transaction
                // commits.
                for (qsizetype index = 0; index < after.size(); ++index) {
                    KeptResult& kept = after[index];
                    if (!kept.stored) kept.stored = store_one(kept, {false, index});
                }
                transaction.commit();
            } catch (const TransactionLost& lost) {
                lost_before.append({lost.source, lost.reason});
                continue;
            } catch (const JournalUnusable& unusable) {
                // Left exactly as it was (the transaction is rolled back);
                // the new results go in without it.
                outcome.journal_problem = QString::fromStdString(unusable.what());
                db.exec("DETACH DATABASE kept");
                drain = false;
                continue;
            }
            extra = after;
            outcome.refusals = refusals;
            return outcome;
        }
    });
}

QList<LeaderboardRow> GameDatabase::leaderboard() const {
    return with_connection(file, hooks, [](SQLite::Database& db) {
        QList<LeaderboardRow> rows;
        SQLite::Statement select(db,
                                 "SELECT name, age, level, difficulty, score, date_stamp, "
                                 "time_stamp, status FROM scoreboard ORDER BY score DESC LIMIT 15");
        while (select.executeStep()) {
            auto at = [&select](int index) {
                return value_of(select.getColumn(index));
            };
            rows.append({at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)});
        }
        return rows;
    });
}
