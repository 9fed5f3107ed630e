// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

// A value as the database holds it. Old rows may lack a column entirely, and
// nothing stops a file from holding text where a number is declared, so the
// leaderboard keeps each value in the kind it was stored as.
using DbValue = std::variant<std::monostate, qint64, double, QString>;

// A text exactly as the file holds it: every byte (a file another program
// wrote may hold bytes that are not UTF-8) and whether it is a BLOB. Null for
// a text the game made itself. A name read from the file goes back into it
// so, and two names that differ only in such bytes never become one.
struct StoredBytes {
    QByteArray bytes;
    bool blob = false;

    bool held() const { return !bytes.isNull(); }
};

// A profile as stored. The age is carried in the kind the file holds it in
// (a file another program wrote may hold a real number or a text there), so
// the child's results store it exactly so.
struct Profile {
    QString name;
    DbValue age;
    QString grade;
    StoredBytes stored_name;  // `name` as the file holds it
};

// One finished or surrendered quiz, as it is stored.
struct ScoreRecord {
    QString name;
    DbValue age;
    int score = 0;
    int level = 0;
    QString difficulty;
    QString time_stamp;
    QString date_stamp;
    QString status;
    StoredBytes stored_name;  // `name` as the file holds it, when read from there
};

// One leaderboard line, in the column order of the select.
struct LeaderboardRow {
    DbValue name, age, level, difficulty, score, date_stamp, time_stamp, status;
};

struct sqlite3;

// A result that waits to be stored: in the journal beside the data file
// (`journal_id` its entry there), or in memory only (`journal_id` 0), with
// the reason the file refused it, once it has.
struct KeptResult {
    ScoreRecord record;
    qint64 journal_id = 0;
    QString refused;
    bool stored = false;
};

// A result the data file refused for good, and the engine's words why.
struct Refusal {
    ScoreRecord record;
    QString reason;
};

// Any failure of the engine. what() is a plain sentence (fault_sentence) that
// names the file, says what went wrong and what the person can do, and keeps
// the engine's own message; fit to be shown to the person at the PC.
class StoreError : public std::runtime_error {
public:
    StoreError(const QString& sentence, int extended_code);
    int extended_code() const { return code; }

private:
    int code;
};

// How the data file and its folder stood on disk when an operation failed.
// The engine says "unable to open database file" both for a folder that is
// gone and for one that may not be written to; the person needs to hear which.
struct FileState {
    bool folder_exists = true;
    bool folder_writable = true;
};
FileState file_state(const QString& file);

// The plain sentence for a failure of the data file `file` (shown as given, so
// pass the absolute path): what went wrong in words, what the person can do,
// and `engine_message` (the engine's own words) at the end.
QString fault_sentence(const QString& file, int extended_code, const QString& engine_message,
                       const FileState& state);

// Why the data file `file` may be read but not written where it is (a
// read-only file, folder or medium), in a plain sentence that says what a
// grown-up can do; nothing when the game may write it, or when it or its
// folder is not there.
std::optional<QString> read_only_sentence(const QString& file);

// The code of a file whose tables are not the game's (a foreign "scoreboard",
// say): the game refuses it before changing anything in it.
constexpr int not_our_file = 26;  // SQLITE_NOTADB: told as "not a data file of this game"

// What the person is told after an operation found the file deleted or
// emptied while the game ran and made it ready again.
QString prepared_again_sentence(const QString& file);

// Ways for the owner of a GameDatabase to look into its connections.
struct StoreHooks {
    // Runs on every new connection before the operation's own statements. The
    // game sets none; tests narrow the file's room with it.
    std::function<void(sqlite3*)> on_connect;
    // Told when an operation other than init_database found the file without
    // its tables (deleted or emptied while the game ran) and prepared it again.
    std::function<void()> on_prepared_again;
};

// The game's data file. Holds only its path: every operation opens its own
// connection, runs its statements with positional parameters, commits when it
// wrote and closes the connection before returning, so nothing stays open
// between clicks. Every operation either completes or throws StoreError and
// leaves the file as it was.
//
// A file that has lost its tables since start-up (deleted, or emptied by
// another program) is prepared again, both tables, before the operation runs,
// so the game goes on with a fresh file.
class GameDatabase {
public:
    explicit GameDatabase(QString path, StoreHooks hooks = {});

    const QString& path() const { return file; }

    // Creates both tables when missing and appends the columns an older
    // scoreboard lacks (age, level, difficulty; in that order, at the end).
    // A file that is not a database is refused, never rewritten.
    void init_database() const;

    enum class AddPlayer { added, duplicate_name };
    // A name already taken (compared exactly) stores nothing and answers
    // duplicate_name; every other failure throws.
    AddPlayer add_player(const QString& name, qint64 age, const QString& grade) const;

    // The first four players by name, in code-point order.
    QList<Profile> list_profiles() const;

    void add_result(const ScoreRecord& record) const;

    // What one store_kept did besides storing.
    struct Kept {
        // Results refused for the first time, in order.
        QList<Refusal> refusals;
        // Why the journal could not be used (JournalUnusable's sentence); its
        // entries were neither stored nor touched, the others went in.
        std::optional<QString> journal_problem;
    };

    // Stores the results waiting in `journal` (when that file exists and
    // passes its checks), then `extra` in its order, each on its own, in one
    // transaction over both files: a result leaves the journal exactly when
    // it enters the data file, whatever stops the game in between, even a
    // power cut. A data file another program switched to write-ahead logging
    // is returned to the rollback journal first; while that cannot be done,
    // the journal's entries wait and only `extra` goes in.
    //
    // A result the file refuses in any way (a constraint, a trigger that
    // aborts, fails, rolls back or silently ignores it, a row that is not
    // there afterwards) stays where it was and never keeps the others out;
    // those refused for the first time are answered, in order. A journal that
    // fails its checks never stops `extra` from going in. Every other failure
    // throws StoreError and changes neither file. Entries of `extra` that
    // were stored are marked so.
    Kept store_kept(const QString& journal, QList<KeptResult>& extra) const;

    // The 15 best results, highest score first.
    QList<LeaderboardRow> leaderboard() const;

private:
    QString file;
    StoreHooks hooks;
};
