// SPDX-License-Identifier: GPL-3.0-or-later
// The data file on real SQLite files in a temporary folder.

#include "records.h"
#include "store/game_database.h"
#include "store/kept_journal.h"
#include "store/result_reader.h"
#include "store/unsaved_results.h"
#include "support/full_disk.h"
#include "support/killing_disk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString players_sql =
    u"CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT UNIQUE, age INTEGER, grade TEXT)"_s;
const QString scoreboard_sql =
    "CREATE TABLE scoreboard (id INTEGER PRIMARY KEY, name TEXT, age INTEGER, score INTEGER, "
    u"level INTEGER, difficulty TEXT, time_stamp TEXT, date_stamp TEXT, status TEXT)"_s;

QByteArray bytes_of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QStringList scoreboard_columns(SQLite::Database& db) {
    QStringList names;
    SQLite::Statement info(db, "PRAGMA table_info(scoreboard)");
    while (info.executeStep()) names << QString::fromUtf8(info.getColumn(1).getText());
    return names;
}

QStringList stored_names(const QString& path) {
    SQLite::Database db(path.toStdString());
    SQLite::Statement select(db, "SELECT name FROM scoreboard WHERE name IS NOT NULL ORDER BY id");
    QStringList names;
    while (select.executeStep()) names << QString::fromUtf8(select.getColumn(0).getText());
    return names;
}

// A small file system of its own (64 KiB of memory), mounted for the life of
// the object when this process may mount; read-only if asked. Root may write
// anywhere else, so this is the one honest read-only folder or full disk.
class SmallDisk {
public:
    explicit SmallDisk(bool read_only) {
        mounted = ::mount("tmpfs", QFile::encodeName(place.path()).constData(), "tmpfs",
                          read_only ? MS_RDONLY : 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(QFile::encodeName(place.path()).constData(), MNT_DETACH);
    }
    bool mounted = false;
    QString file() const { return place.filePath(u"kelvora_data.db"_s); }

private:
    QTemporaryDir place;
};

// The faults a person can meet, each made real on a real file.
enum class Fault { locked, disk_full, read_only_file, not_a_data_file, foreign_table, folder_gone };

}  // namespace

class GameDatabaseTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString path;

private slots:
    void init() {
        path = folder.filePath(u"game_%1_%2.db"_s
                                   .arg(QLatin1String(QTest::currentTestFunction()),
                                        QLatin1String(QTest::currentDataTag()))
                                   .replace(u' ', u'_'));
    }

    void fresh_file_has_exactly_both_tables() {
        GameDatabase(path).init_database();
        SQLite::Database db(path.toStdString());
        SQLite::Statement schema(db, "SELECT sql FROM sqlite_master ORDER BY rowid");
        QStringList statements;
        while (schema.executeStep()) statements << QString::fromUtf8(schema.getColumn(0).getText());
        // The UNIQUE constraint brings its own index, which has no statement.
        statements.removeAll(QString());
        QCOMPARE(statements, QStringList({players_sql, scoreboard_sql}));
    }

    void second_start_changes_nothing() {
        const GameDatabase database(path);
        database.init_database();
        database.add_result(a_result(u"Ali"_s, 10));
        const QByteArray before = bytes_of(path);
        database.init_database();
        QCOMPARE(bytes_of(path), before);
    }

    void older_scoreboard_gets_missing_columns_at_the_end_data() {
        QTest::addColumn<QString>("old_columns");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("no difficulty") << "name TEXT, age INTEGER, score INTEGER, level INTEGER, "
                                          "time_stamp TEXT, date_stamp TEXT, status TEXT"
                                       << QStringList{u"difficulty"_s};
        QTest::newRow("no age") << "name TEXT, score INTEGER, level INTEGER, difficulty TEXT, "
                                   "time_stamp TEXT, date_stamp TEXT, status TEXT"
                                << QStringList{u"age"_s};
        QTest::newRow("no level, no difficulty") << "name TEXT, age INTEGER, score INTEGER, "
                                                    "time_stamp TEXT, date_stamp TEXT, status TEXT"
                                                 << QStringList{u"level"_s, u"difficulty"_s};
        QTest::newRow("none of the three")
            << "name TEXT, score INTEGER, time_stamp TEXT, date_stamp TEXT, status TEXT"
            << QStringList{u"age"_s, u"level"_s, u"difficulty"_s};
    }
    void older_scoreboard_gets_missing_columns_at_the_end() {
        QFETCH(QString, old_columns);
        QFETCH(QStringList, added);
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(u"CREATE TABLE scoreboard (id INTEGER PRIMARY KEY, %1)"_s.arg(old_columns)
                        .toStdString());
            db.exec(
                "INSERT INTO scoreboard (name, score, time_stamp, date_stamp, status) "
                "VALUES ('Old', 42, '10:00', '01 Jan 2024', 'FINISHED')");
        }
        GameDatabase database(path);
        database.init_database();

        SQLite::Database db(path.toStdString());
        QStringList expected{u"id"_s};
        for (const QString& column : old_columns.split(u", "_s))
            expected << column.section(u' ', 0, 0);
        QCOMPARE(scoreboard_columns(db), expected + added);

        const QList<LeaderboardRow> rows = database.leaderboard();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].name, DbValue(u"Old"_s));
        QCOMPARE(rows[0].score, DbValue(qint64{42}));
        const QHash<QString, DbValue> late{{u"age"_s, rows[0].age},
                                           {u"level"_s, rows[0].level},
                                           {u"difficulty"_s, rows[0].difficulty}};
        for (const QString& column : added) {
            QVERIFY2(std::holds_alternative<std::monostate>(late[column]), qPrintable(column));
        }
    }

    void leaderboard_keeps_the_best_fifteen_in_order() {
        const GameDatabase database(path);
        database.init_database();
        const QList<int> scores{120, 7, 550, 33, 0, 89, 300, 45, 61, 12, 250, 99, 18, 77, 410, 5};
        for (int i = 0; i < scores.size(); ++i) {
            database.add_result(a_result(u"P%1"_s.arg(i), scores[i]));
        }
        const QList<LeaderboardRow> rows = database.leaderboard();
        QCOMPARE(rows.size(), 15);
        QList<qint64> seen;
        for (const LeaderboardRow& row : rows) seen << std::get<qint64>(row.score);
        QList<qint64> expected(scores.begin(), scores.end());
        std::sort(expected.begin(), expected.end(), std::greater<>());
        expected.removeLast();  // the lowest, 0, is not listed
        QCOMPARE(seen, expected);
        const LeaderboardRow& best = rows.first();
        QCOMPARE(best.name, DbValue(u"P2"_s));
        QCOMPARE(best.age, DbValue(qint64{9}));
        QCOMPARE(best.level, DbValue(qint64{2}));
        QCOMPARE(best.difficulty, DbValue(u"advance"_s));
        QCOMPARE(best.date_stamp, DbValue(u"05 Mar 2026"_s));
        QCOMPARE(best.time_stamp, DbValue(u"09:05"_s));
        QCOMPARE(best.status, DbValue(u"FINISHED"_s));
    }

    void profiles_are_the_first_four_by_code_point() {
        const GameDatabase database(path);
        database.init_database();
        for (const QString& name : {u"adam"_s, u"Zed"_s, u"bella"_s, u"Chen"_s, u"zara"_s}) {
            QCOMPARE(database.add_player(name, 8, u"Darjah 2"_s), GameDatabase::AddPlayer::added);
        }
        QStringList listed;
        for (const Profile& profile : database.list_profiles()) listed << profile.name;
        QCOMPARE(listed, QStringList({u"Chen"_s, u"Zed"_s, u"adam"_s, u"bella"_s}));
        const Profile first = database.list_profiles().first();
        QCOMPARE(first.age, DbValue(qint64{8}));
        QCOMPARE(first.grade, u"Darjah 2"_s);
    }

    void duplicate_names_are_exact_matches() {
        const GameDatabase database(path);
        database.init_database();
        QCOMPARE(database.add_player(u"Ali"_s, 9, u"Darjah 3"_s), GameDatabase::AddPlayer::added);
        QCOMPARE(database.add_player(u"ali"_s, 10, u"Darjah 4"_s), GameDatabase::AddPlayer::added);
        QCOMPARE(database.add_player(u"Ali"_s, 12, u"Darjah 6"_s),
                 GameDatabase::AddPlayer::duplicate_name);
        const QList<Profile> profiles = database.list_profiles();
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(profiles[0].name, u"Ali"_s);
        QCOMPARE(profiles[0].age, DbValue(qint64{9}));  // the first one is untouched
    }

    void result_without_age_is_stored_as_no_value() {
        const GameDatabase database(path);
        database.init_database();
        ScoreRecord record = a_result(u"Guest"_s, 3);
        record.age = std::monostate{};
        database.add_result(record);
        QVERIFY(std::holds_alternative<std::monostate>(database.leaderboard().first().age));
    }

    // A file that is not a database is refused and left byte for byte as it was,
    // and its failure is never mistaken for a taken name.
    void damaged_file_is_refused_and_left_alone() {
        QByteArray junk(8192, '\0');
        for (int i = 0; i < junk.size(); ++i) junk[i] = char((i * 131 + 7) % 251);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(junk);
        }
        const GameDatabase database(path);
        try {
            database.init_database();
            QFAIL("a damaged file was accepted");
        } catch (const StoreError& error) {
            QCOMPARE(error.extended_code(), SQLITE_NOTADB);
            QVERIFY(QString::fromUtf8(error.what()).contains(path));
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, database.add_player(u"Ali"_s, 9, u"Darjah 3"_s));
        QVERIFY_THROWS_EXCEPTION(StoreError, database.leaderboard());
        QCOMPARE(bytes_of(path), junk);
        QCOMPARE(QDir(folder.path()).entryList({u"*-journal"_s, u"*-wal"_s}, QDir::Files),
                 QStringList());
    }

    // Tables that are not the game's (another program's "scoreboard", say)
    // are refused before anything in the file changes, at start-up and when
    // a later step would prepare the file again.
    void foreign_tables_are_refused_before_any_change_data() {
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QString>("found");
        QTest::newRow("foreign scoreboard") << "CREATE TABLE scoreboard (x TEXT)"
                                            << R"(table "scoreboard" has no column "name")";
        QTest::newRow("scoreboard without status")
            << "CREATE TABLE scoreboard (id INTEGER PRIMARY KEY, name TEXT, score INTEGER, "
               "time_stamp TEXT, date_stamp TEXT)"
            << R"(table "scoreboard" has no column "status")";
        QTest::newRow("foreign players") << "CREATE TABLE players (x TEXT)"
                                         << R"(table "players" has no column "name")";
    }
    void foreign_tables_are_refused_before_any_change() {
        QFETCH(QString, tables);
        QFETCH(QString, found);
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(tables.toStdString());
            db.exec("CREATE TABLE notes (x TEXT)");
            db.exec("INSERT INTO notes VALUES ('keep me')");
        }
        const QByteArray before = bytes_of(path);
        const GameDatabase database(path);
        try {
            database.init_database();
            QFAIL("a file with foreign tables was taken");
        } catch (const StoreError& error) {
            const QString sentence = QString::fromUtf8(error.what());
            QVERIFY2(sentence.contains(u"is not a data file of this game"_s), qPrintable(sentence));
            QVERIFY2(sentence.contains(found), qPrintable(sentence));
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, database.leaderboard());
        QVERIFY_THROWS_EXCEPTION(StoreError, database.add_player(u"Ali"_s, 9, u"Darjah 3"_s));
        QCOMPARE(bytes_of(path), before);
        QCOMPARE(QDir(folder.path()).entryList({u"*-journal"_s, u"*-wal"_s}, QDir::Files),
                 QStringList());
    }

    void locked_file_fails_without_change() {
        const GameDatabase database(path);
        database.init_database();
        database.add_result(a_result(u"Ali"_s, 10));
        SQLite::Database holder(path.toStdString(), SQLite::OPEN_READWRITE);
        holder.exec("BEGIN EXCLUSIVE");
        try {
            database.add_result(a_result(u"Bo"_s, 20));
            QFAIL("a locked file took a write");
        } catch (const StoreError& error) {
            QCOMPARE(error.extended_code() & 0xff, SQLITE_BUSY);
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, database.init_database());
        holder.exec("ROLLBACK");
        QCOMPARE(database.leaderboard().size(), 1);
    }

    // Each fault reads as a sentence that names the file, says what went
    // wrong and what to do, and keeps the engine's own message, which for a
    // foreign table is more than the kind of error ("SQL logic error").
    void faults_read_as_plain_sentences_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("engine");
        QTest::newRow("locked") << int(Fault::locked) << "is locked by another program"
                                << "database is locked";
        QTest::newRow("disk full") << int(Fault::disk_full) << "is full. Free some space"
                                   << "database or disk is full";
        QTest::newRow("read-only file") << int(Fault::read_only_file) << "is read-only"
                                        << "attempt to write a readonly database";
        QTest::newRow("not a data file")
            << int(Fault::not_a_data_file) << "is not a data file of this game"
            << "file is not a database";
        QTest::newRow("foreign table") << int(Fault::foreign_table) << "could not use its data file"
                                       << "table scoreboard has no column named age";
        QTest::newRow("folder gone") << int(Fault::folder_gone) << "no longer exists"
                                     << "unable to open database file";
    }
    void faults_read_as_plain_sentences() {
        QFETCH(int, fault);
        QFETCH(QString, words);
        QFETCH(QString, engine);
        StoreHooks hooks;
        std::optional<SQLite::Database> holder;
        switch (Fault(fault)) {
            case Fault::locked:
                GameDatabase(path).init_database();
                holder.emplace(path.toStdString(), SQLite::OPEN_READWRITE);
                holder->exec("BEGIN EXCLUSIVE");
                break;
            case Fault::disk_full:
                GameDatabase(path).init_database();
                QVERIFY(fill_to_the_brim(path) > 0);
                hooks.on_connect = no_room_to_grow;
                break;
            case Fault::read_only_file:
                GameDatabase(path).init_database();
                hooks.on_connect = [](sqlite3* db) {
                    sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
                };
                break;
            case Fault::not_a_data_file: {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(QByteArray("a drawing, not a data file ").repeated(200));
                break;
            }
            case Fault::foreign_table: {
                SQLite::Database db(path.toStdString(),
                                    SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                db.exec(players_sql.toStdString());
                db.exec("CREATE TABLE scoreboard (id INTEGER PRIMARY KEY, name TEXT)");
                break;
            }
            case Fault::folder_gone:
                path = folder.filePath(u"gone/kelvora_data.db"_s);
                break;
        }
        try {
            GameDatabase(path, hooks).add_result(a_result(u"Ali"_s, 10));
            QFAIL("the write went through");
        } catch (const StoreError& error) {
            const QString sentence = QString::fromUtf8(error.what());
            QVERIFY2(sentence.contains(u'"' + path + u'"'), qPrintable(sentence));
            QVERIFY2(sentence.contains(words), qPrintable(sentence));
            QVERIFY2(sentence.contains(u"(The engine said: "_s + engine + u".)"_s),
                     qPrintable(sentence));
        }
    }

    // The engine answers "unable to open database file" both for a folder
    // that is gone and for one that may not be written to; root writes to a
    // read-only folder anyway, so the words are checked on their own.
    void unopenable_file_says_why_data() {
        QTest::addColumn<bool>("folder_exists");
        QTest::addColumn<bool>("folder_writable");
        QTest::addColumn<QString>("words");
        QTest::newRow("folder read-only") << true << false << "is read-only, so the game cannot";
        QTest::newRow("folder gone") << false << false << "no longer exists";
        QTest::newRow("file itself") << true << true << "Check that it is a file";
    }
    void unopenable_file_says_why() {
        QFETCH(bool, folder_exists);
        QFETCH(bool, folder_writable);
        QFETCH(QString, words);
        const QString sentence =
            fault_sentence(u"/school/games/kelvora_data.db"_s, SQLITE_CANTOPEN,
                           u"unable to open database file"_s, {folder_exists, folder_writable});
        QVERIFY2(sentence.contains(words), qPrintable(sentence));
        QVERIFY2(sentence.contains(u"\"/school/games/kelvora_data.db\""_s), qPrintable(sentence));
    }

    // On a real disk that fills up, and in a real read-only folder.
    void small_disk_faults_data() {
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        QTest::newRow("disk full") << false << SQLITE_FULL << "is full. Free some space";
        QTest::newRow("folder read-only")
            << true << SQLITE_CANTOPEN << "is read-only, so the game cannot create";
    }
    void small_disk_faults() {
        QFETCH(bool, read_only);
        QFETCH(int, code);
        QFETCH(QString, words);
        SmallDisk disk(read_only);
        if (!disk.mounted) QSKIP("this process may not mount a small file system");
        const GameDatabase database(disk.file());
        try {
            database.init_database();
            if (read_only) QFAIL("a read-only folder took a new file");
            // Another program takes every byte left.
            QFile ballast(disk.file() + u".ballast"_s);
            QVERIFY(ballast.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            for (qint64 chunk = 4096; chunk > 0; chunk /= 2) {
                while (ballast.write(QByteArray(chunk, 'x')) == chunk) {
                }
            }
            database.add_result(a_result(u"Ali"_s, 10));
            QFAIL("a full disk took a result");
        } catch (const StoreError& error) {
            QCOMPARE(error.extended_code() & 0xff, code);
            QVERIFY2(QString::fromUtf8(error.what()).contains(words), error.what());
        }
    }

    // Deleted (or emptied) while the game runs: the next operation prepares
    // both tables again, says so once, and does its work.
    void deleted_file_is_prepared_again() {
        int prepared_again = 0;
        const GameDatabase database(path, {{}, [&] {
                                               ++prepared_again;
                                           }});
        database.init_database();
        database.add_result(a_result(u"Ali"_s, 10));
        QCOMPARE(prepared_again, 0);

        QVERIFY(QFile::remove(path));
        QVERIFY(database.leaderboard().isEmpty());
        QCOMPARE(prepared_again, 1);
        database.add_result(a_result(u"Bo"_s, 20));
        QCOMPARE(database.add_player(u"Bo"_s, 8, u"Darjah 2"_s), GameDatabase::AddPlayer::added);
        QCOMPARE(prepared_again, 1);
        QCOMPARE(stored_names(path), QStringList{u"Bo"_s});

        QFile(path).resize(0);
        QCOMPARE(database.list_profiles().size(), 0);
        QCOMPARE(prepared_again, 2);
    }

    // Results kept while the file is locked wait on disk, survive the game
    // that kept them, and go in once it is free, in the order they were kept,
    // and never a second time.
    void kept_results_wait_on_disk_and_are_stored_once_in_order() {
        const GameDatabase database(path);
        database.init_database();
        const QString journal = journal_beside(path);
        {
            UnsavedResults unsaved(journal);
            SQLite::Database holder(path.toStdString(), SQLite::OPEN_READWRITE);
            holder.exec("BEGIN IMMEDIATE");
            QVERIFY_THROWS_EXCEPTION(StoreError, unsaved.store(database, a_result(u"First"_s, 10)));
            QVERIFY_THROWS_EXCEPTION(StoreError, unsaved.store(database, a_result(u"Second"_s, 5)));
            QVERIFY_THROWS_EXCEPTION(StoreError, unsaved.store_waiting(database));
            QCOMPARE(unsaved.waiting(), 2);
            QVERIFY(unsaved.in_memory().isEmpty());
            holder.exec("ROLLBACK");
        }  // the game that kept them is gone

        UnsavedResults next_run(journal);
        QVERIFY(next_run.store_waiting(database, true).isEmpty());
        next_run.store(database, a_result(u"Third"_s, 7));
        QVERIFY(next_run.empty());
        next_run.store_waiting(database, true);
        QCOMPARE(stored_names(path), QStringList({u"First"_s, u"Second"_s, u"Third"_s}));
        QVERIFY(journal_entries(journal).isEmpty());
    }

    // The game killed at any moment while it moves kept results into the
    // data file: afterwards each result is in exactly one of the two files,
    // and the next attempt stores each exactly once.
    // A data file another program switched to write-ahead logging too.
    void a_kill_at_any_moment_of_storing_loses_and_doubles_nothing_data() {
        QTest::addColumn<bool>("wal");
        QTest::newRow("rollback journal") << false;
        QTest::newRow("write-ahead log") << true;
    }
    void a_kill_at_any_moment_of_storing_loses_and_doubles_nothing() {
        QFETCH(bool, wal);
        const QStringList names{u"First"_s, u"Second"_s, u"Third"_s};
        int moments = 0;
        for (int kill_at = 1;; ++kill_at) {
            QVERIFY2(kill_at < 500, "the store never finished");
            for (const char* end : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QLatin1String(end));
            const QString journal = journal_beside(path);
            QFile::remove(journal);
            const GameDatabase database(path);
            database.init_database();
            database.add_result(a_result(u"Before"_s, 1));
            for (const QString& name : names) journal_add(journal, a_result(name, 5));
            if (wal) {
                SQLite::Database(path.toStdString(), SQLite::OPEN_READWRITE)
                    .exec("PRAGMA journal_mode = WAL");
            }

            const pid_t child = ::fork();
            if (child == 0) {
                killing_disk::install(kill_at);
                try {
                    UnsavedResults(journal).store_waiting(database, true);
                } catch (...) {  // NOLINT(bugprone-empty-catch)
                    // The parent judges the files the killed store left.
                }
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            QVERIFY(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

            // The first reader of each file rolls back what the killed one
            // left half-done (for that it needs to write).
            for (const QString& file : {path, journal}) {
                SQLite::Database(file.toStdString(), SQLite::OPEN_READWRITE)
                    .exec("SELECT count(*) FROM sqlite_master");
            }
            QStringList everywhere = stored_names(path);
            for (const KeptResult& kept : journal_entries(journal)) everywhere << kept.record.name;
            for (const QString& name : names) {
                QVERIFY2(everywhere.count(name) == 1,
                         qPrintable(
                             u"killed at change %1: %2"_s.arg(kill_at).arg(everywhere.join(u','))));
            }

            UnsavedResults(journal).store_waiting(database, true);
            QCOMPARE(stored_names(path),
                     QStringList({u"Before"_s, u"First"_s, u"Second"_s, u"Third"_s}));
            QVERIFY(journal_entries(journal).isEmpty());
            if (!killed) break;
            ++moments;
        }
        QVERIFY(moments > 5);
        qInfo("killed at each of %d moments of the store", moments);
    }

    // Kept results a full disk cannot hold go in not at all and stay kept,
    // so nothing is stored twice when they are tried again.
    void kept_results_go_in_all_or_none() {
        GameDatabase(path).init_database();
        fill_to_the_brim(path);
        const QString journal = journal_beside(path);
        for (int i = 0; i < 3; ++i) journal_add(journal, a_result(u"P%1"_s.arg(i), i));
        const GameDatabase full(path, {no_room_to_grow, {}});
        try {
            UnsavedResults(journal).store_waiting(full, true);
            QFAIL("a full disk took the results");
        } catch (const StoreError& error) {
            QCOMPARE(error.extended_code(), SQLITE_FULL);
        }
        QCOMPARE(stored_names(path), QStringList());
        QCOMPARE(journal_entries(journal).size(), 3);
        UnsavedResults(journal).store_waiting(GameDatabase(path), true);
        QCOMPARE(stored_names(path), QStringList({u"P0"_s, u"P1"_s, u"P2"_s}));
        QVERIFY(journal_entries(journal).isEmpty());
    }

    // A journal the game cannot use (damaged, cut short, a folder, another
    // version, another program's, an entry changed behind its checksum)
    // never stops a new result from going into the data file, adds no row it
    // did not read whole, stays byte for byte as it was, and is named in a
    // sentence of its own, once; the data file is never blamed for it.
    void an_unusable_journal_never_stops_storing_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("words");
        QTest::newRow("garbage bytes") << "garbage"
                                       << "damaged or is no database";
        QTest::newRow("cut short") << "truncated"
                                   << "damaged";
        QTest::newRow("a folder") << "folder"
                                  << "it is a folder";
        QTest::newRow("another version") << "version"
                                         << "another version of the game";
        QTest::newRow("another program's") << "foreign"
                                           << "tables of another program";
        QTest::newRow("changed entry") << "changed"
                                       << "does not match its checksum";
        QTest::newRow("blank entry") << "blank"
                                     << "values the game never writes";
        QTest::newRow("a page nothing owns") << "stray page"
                                             << "the engine's check found";
        QTest::newRow("a link to the data file") << "link to data"
                                                 << "it is a link to another file";
        QTest::newRow("a second name of the data file") << "hard link to data"
                                                        << "more than one name";
        QTest::newRow("a link to another folder's journal") << "link to other"
                                                            << "it is a link to another file";
        QTest::newRow("a link that points nowhere") << "dangling link"
                                                    << "it is a link to another file";
        QTest::newRow("a second name of another folder's journal") << "hard link to other"
                                                                   << "more than one name";
        QTest::newRow("write-ahead logging") << "wal"
                                             << "switched it to write-ahead logging";
        QTest::newRow("write-ahead logging, held open") << "wal held"
                                                        << "switched it to write-ahead logging";
        QTest::newRow("a write-ahead log beside it") << "log beside"
                                                     << "switched it to write-ahead logging";
        QTest::newRow("a named pipe") << "pipe"
                                      << "not an ordinary file";
    }
    void an_unusable_journal_never_stops_storing() {
        QFETCH(QString, damage);
        QFETCH(QString, words);
        const GameDatabase database(path);
        database.init_database();
        const QString journal = journal_beside(path);
        QFile::remove(journal);
        QDir(journal).removeRecursively();
        // Another folder's journal with two results waiting, and a file that
        // must never be made there.
        QTemporaryDir elsewhere;
        const QString other = journal_beside(elsewhere.filePath(u"kelvora_data.db"_s));
        const QString nowhere = elsewhere.filePath(u"nowhere-kept.db"_s);
        for (const QString& name : {u"There1"_s, u"There2"_s})
            journal_add(other, a_result(name, 5));
        // The file whose bytes must stay as they are; none where the game
        // rightly writes through the link (the data file) or a read would
        // wait (a pipe).
        QString guarded = journal;
        std::optional<SQLite::Database> wal_holder;
        if (damage == u"link to data"_s || damage == u"hard link to data"_s) {
            guarded.clear();
            QVERIFY(damage == u"link to data"_s
                        ? QFile::link(path, journal)
                        : ::link(QFile::encodeName(path).constData(),
                                 QFile::encodeName(journal).constData()) == 0);
        } else if (damage == u"link to other"_s || damage == u"hard link to other"_s) {
            guarded = other;
            QVERIFY(damage == u"link to other"_s
                        ? QFile::link(other, journal)
                        : ::link(QFile::encodeName(other).constData(),
                                 QFile::encodeName(journal).constData()) == 0);
        } else if (damage == u"dangling link"_s) {
            guarded.clear();
            QVERIFY(QFile::link(nowhere, journal));
        } else if (damage == u"pipe"_s) {
            guarded.clear();
            QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0644), 0);
        } else if (damage == u"wal"_s || damage == u"wal held"_s) {
            for (int i = 0; i < 5; ++i) journal_add(journal, a_result(u"K%1"_s.arg(i), 5));
            wal_holder.emplace(journal.toStdString(), SQLite::OPEN_READWRITE);
            wal_holder->exec("PRAGMA journal_mode = WAL");
            if (damage == u"wal"_s) wal_holder.reset();
        } else if (damage == u"log beside"_s) {
            for (int i = 0; i < 5; ++i) journal_add(journal, a_result(u"K%1"_s.arg(i), 5));
            QFile log(journal + u"-wal"_s);
            QVERIFY(log.open(QIODevice::WriteOnly));
        } else if (damage == u"folder"_s) {
            QVERIFY(QDir().mkpath(journal));
        } else if (damage == u"garbage"_s) {
            QFile file(journal);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, '\x5a'));
        } else {
            for (int i = 0; i < 5; ++i) journal_add(journal, a_result(u"K%1"_s.arg(i), 5));
            if (damage == u"truncated"_s) {
                QFile file(journal);
                QVERIFY(file.resize(file.size() * 2 / 3));
            } else if (damage == u"stray page"_s) {
                // One more page in the header's count and on disk, in no
                // table and not free: every entry still reads as written.
                QByteArray bytes = bytes_of(journal);
                const int page_size = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
                const int pages = int(bytes.size() / page_size) + 1;
                for (int i = 0; i < 4; ++i) bytes[28 + i] = char((pages >> (8 * (3 - i))) & 0xff);
                bytes.append(QByteArray(page_size, '\0'));
                QFile file(journal);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(bytes);
            } else {
                SQLite::Database db(journal.toStdString(), SQLite::OPEN_READWRITE);
                if (damage == u"version"_s) db.exec("PRAGMA user_version = 3");
                if (damage == u"foreign"_s) db.exec("CREATE TABLE notes (text)");
                if (damage == u"changed"_s) db.exec("UPDATE kept SET score = 500 WHERE id = 2");
                if (damage == u"blank"_s) {
                    db.exec("ALTER TABLE kept RENAME TO old");
                    db.exec("PRAGMA user_version = 0");
                    db.exec(
                        "CREATE TABLE kept (id INTEGER PRIMARY KEY, name, age, score, level, "
                        "difficulty, time_stamp, date_stamp, status, refused)");
                    db.exec("INSERT INTO kept (id) VALUES (0)");
                    db.exec("DROP TABLE old");
                }
            }
        }
        auto guarded_bytes = [&guarded] {
            return guarded.isEmpty() ? QByteArray() : bytes_of(guarded);
        };
        // (Read directly: a second name makes it unusable for the game too.)
        auto waiting_there = [&other] {
            SQLite::Database db(other.toStdString(), SQLite::OPEN_READONLY);
            return db.execAndGet("SELECT count(*) FROM kept").getInt();
        };
        const QByteArray before = guarded_bytes();
        const QStringList beside_before = QDir(folder.path()).entryList(QDir::Files);

        UnsavedResults unsaved(journal);
        QVERIFY(unsaved.store_waiting(database, true).isEmpty());
        unsaved.store(database, a_result(u"New"_s, 9));
        UnsavedResults(journal).store_waiting(database, true);
        QCOMPARE(stored_names(path), QStringList{u"New"_s});
        {
            SQLite::Database db(path.toStdString());
            QCOMPARE(db.execAndGet("SELECT count(*) FROM scoreboard").getInt(), 1);
            QCOMPARE(
                db.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'kept'").getInt(),
                0);
        }
        QCOMPARE(guarded_bytes(), before);
        QVERIFY(unsaved.empty());
        // Nothing made beside it (no log, no shared memory), nothing where a
        // link points, and the other folder's results still wait there.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), beside_before);
        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(waiting_there(), 2);

        const std::optional<QString> told = unsaved.new_journal_problem();
        QVERIFY(told);
        QVERIFY2(told->contains(u'"' + journal + u'"'), qPrintable(*told));
        QVERIFY2(told->contains(words), qPrintable(*told));
        QVERIFY2(told->contains(u"may still be inside it"_s), qPrintable(*told));
        QVERIFY2(told->contains(u"has not changed or deleted anything"_s), qPrintable(*told));
        QVERIFY2(!told->contains(u'"' + path + u'"'), qPrintable(*told));
        QVERIFY(!unsaved.new_journal_problem());  // once

        // Kept while the data file is busy: the result cannot go into this
        // journal, so it waits in memory, and the child is not told "safe".
        SQLite::Database holder(path.toStdString(), SQLite::OPEN_READWRITE);
        holder.exec("BEGIN EXCLUSIVE");
        if (guarded.isEmpty() && damage != u"pipe"_s && damage != u"dangling link"_s) {
            guarded = journal;  // the data file, now taken as it is
        }
        const QByteArray busy_before = guarded_bytes();
        QVERIFY_THROWS_EXCEPTION(StoreError, unsaved.store(database, a_result(u"Later"_s, 4)));
        QCOMPARE(unsaved.in_memory().size(), 1);
        QCOMPARE(guarded_bytes(), busy_before);
        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(waiting_there(), 2);
    }

    // A journal of the first version (no version, no checksums) is read,
    // drained and, by the first result kept in it, brought to this version.
    void a_first_version_journal_is_drained_and_upgraded() {
        const GameDatabase database(path);
        database.init_database();
        const QString journal = journal_beside(path);
        {
            SQLite::Database db(journal.toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(
                "CREATE TABLE kept (id INTEGER PRIMARY KEY, name, age, score, level, difficulty, "
                "time_stamp, date_stamp, status, refused)");
            db.exec(
                "INSERT INTO kept (name, age, score, level, difficulty, time_stamp, date_stamp, "
                "status) VALUES ('Old', 9, 5, 2, 'advance', '09:05', '05 Mar 2026', 'FINISHED')");
        }
        journal_add(journal, a_result(u"Kept"_s, 6));
        {
            SQLite::Database db(journal.toStdString());
            QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), journal_version);
        }
        QCOMPARE(journal_entries(journal).size(), 2);
        UnsavedResults(journal).store_waiting(database, true);
        QCOMPARE(stored_names(path), QStringList({u"Old"_s, u"Kept"_s}));
        QVERIFY(journal_entries(journal).isEmpty());
    }

    // A store the file refuses in any way is that result's alone: the others
    // go in, it stays kept and is named once, and nothing is called stored
    // that is not in the file.
    void every_refusal_is_one_results_alone_data() {
        QTest::addColumn<QString>("trigger");
        const QString refuse = u"CREATE TRIGGER no_bad %1 ON scoreboard WHEN NEW.name = 'Bad' "_s;
        QTest::newRow("abort") << refuse.arg(u"BEFORE INSERT"_s) +
                                      u"BEGIN SELECT RAISE(ABORT, 'no'); END"_s;
        QTest::newRow("fail") << refuse.arg(u"BEFORE INSERT"_s) +
                                     u"BEGIN SELECT RAISE(FAIL, 'no'); END"_s;
        QTest::newRow("rollback") << refuse.arg(u"BEFORE INSERT"_s) +
                                         u"BEGIN SELECT RAISE(ROLLBACK, 'no'); END"_s;
        QTest::newRow("ignore") << refuse.arg(u"BEFORE INSERT"_s) +
                                       u"BEGIN SELECT RAISE(IGNORE); END"_s;
        QTest::newRow("taken out again")
            << refuse.arg(u"AFTER INSERT"_s) +
                   u"BEGIN DELETE FROM scoreboard WHERE rowid = NEW.rowid; END"_s;
        QTest::newRow("check") << u"CREATE TRIGGER no_bad BEFORE INSERT ON scoreboard WHEN "
                                  u"NEW.name = 'Bad' BEGIN SELECT RAISE(ABORT, 'check'); END"_s;
    }
    void every_refusal_is_one_results_alone() {
        QFETCH(QString, trigger);
        const GameDatabase database(path);
        database.init_database();
        const QString journal = journal_beside(path);
        QFile::remove(journal);
        for (const QString& name : {u"A"_s, u"Bad"_s, u"C"_s}) {
            journal_add(journal, a_result(name, 5));
        }
        SQLite::Database(path.toStdString(), SQLite::OPEN_READWRITE).exec(trigger.toStdString());

        UnsavedResults unsaved(journal);
        const QList<Refusal> refused = unsaved.store(database, a_result(u"D"_s, 7));
        QCOMPARE(stored_names(path), QStringList({u"A"_s, u"C"_s, u"D"_s}));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().record.name, u"Bad"_s);
        QVERIFY(!refused.first().reason.isEmpty());
        const QList<KeptResult> left = journal_entries(journal);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().record.name, u"Bad"_s);
        QVERIFY(!left.first().refused.isEmpty());

        // A new result that the file refuses is kept too, and "safe" is not
        // what the caller hears: store() answers it as refused.
        const QList<Refusal> again = unsaved.store(database, a_result(u"Bad"_s, 8));
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().record.score, 8);
        QCOMPARE(journal_entries(journal).size(), 2);
        QVERIFY(UnsavedResults(journal).store_waiting(database, true).isEmpty());  // named once
        QCOMPARE(stored_names(path), QStringList({u"A"_s, u"C"_s, u"D"_s}));
    }

    // Names as the file holds them, bytes that are not UTF-8 and BLOBs
    // included, go into results exactly so, through the journal too: two
    // players never become one.
    void stored_names_go_back_byte_for_byte() {
        const GameDatabase database(path);
        database.init_database();
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(
                "INSERT INTO players (name, age, grade) VALUES (CAST(x'44c328ff' AS TEXT), 9, "
                "'Darjah 3'), (CAST(x'44c328fe' AS TEXT), 9, 'Darjah 3'), (x'426c6f62', 9, "
                "'Darjah 3')");
        }
        const QString journal = journal_beside(path);
        UnsavedResults unsaved(journal);
        const QList<Profile> profiles = database.list_profiles();
        QCOMPARE(profiles.size(), 3);
        {
            // The first through the journal, while the file is busy.
            SQLite::Database holder(path.toStdString(), SQLite::OPEN_READWRITE);
            holder.exec("BEGIN EXCLUSIVE");
            ScoreRecord record = a_result(profiles[0].name, 1);
            record.stored_name = profiles[0].stored_name;
            QVERIFY_THROWS_EXCEPTION(StoreError, unsaved.store(database, record));
            QVERIFY(unsaved.in_memory().isEmpty());
        }
        for (const Profile& profile : profiles.mid(1)) {
            ScoreRecord record = a_result(profile.name, 2);
            record.stored_name = profile.stored_name;
            unsaved.store(database, record);
        }
        SQLite::Database db(path.toStdString());
        SQLite::Statement rows(db, "SELECT hex(name), typeof(name) FROM scoreboard ORDER BY id");
        QStringList got;
        while (rows.executeStep()) {
            got << QString::fromUtf8(rows.getColumn(0).getText()) + u' ' +
                       QString::fromUtf8(rows.getColumn(1).getText());
        }
        QCOMPARE(got, QStringList({u"44C328FE text"_s, u"44C328FF text"_s, u"426C6F62 blob"_s}));
    }

    // Another program switched the data file to write-ahead logging: the
    // game brings it back to the rollback journal, leaving no log beside it;
    // while another connection holds it in that mode, new results still go
    // in and the journal's wait.
    void a_data_file_in_wal_mode() {
        const GameDatabase database(path);
        database.init_database();
        const QString journal = journal_beside(path);
        QFile::remove(journal);
        journal_add(journal, a_result(u"Kept"_s, 3));
        {
            std::optional<SQLite::Database> other;
            other.emplace(path.toStdString(), SQLite::OPEN_READWRITE);
            other->exec("PRAGMA journal_mode = WAL");
            other->exec("BEGIN");
            QVERIFY(other->execAndGet("SELECT count(*) FROM scoreboard").getInt() == 0);
            UnsavedResults unsaved(journal);
            unsaved.store(database, a_result(u"New"_s, 4));
            QCOMPARE(journal_entries(journal).size(), 1);
            other->exec("COMMIT");
        }
        QCOMPARE(stored_names(path), QStringList{u"New"_s});
        UnsavedResults(journal).store_waiting(database, true);
        QCOMPARE(stored_names(path), QStringList({u"New"_s, u"Kept"_s}));
        SQLite::Database db(path.toStdString());
        QCOMPARE(QString::fromUtf8(db.execAndGet("PRAGMA journal_mode").getText()), u"delete"_s);
        QVERIFY(!QFileInfo::exists(path + u"-wal"_s));
        QVERIFY(!QFileInfo::exists(path + u"-shm"_s));
    }

    // A stale super-journal of the engine's is removed at start; a file of
    // another name, or a link of the engine's name, stays as it is.
    void only_the_engines_stale_super_journals_are_removed() {
        GameDatabase(path).init_database();
        const QString stale = path + u"-mj0A1B2C93D"_s;
        const QString other = path + u"-mjournal notes"_s;
        const QString link = path + u"-mj1234569AB"_s;
        for (const QString& file : {stale, other}) {
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly));
            made.write(QFile::encodeName(path + u"-journal"_s) + '\0');
        }
        QVERIFY(QFile::link(other, link));
        GameDatabase(path).init_database();
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(other));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // Two games started at the same moment in an empty folder (a double
    // click): the one that meets its twin preparing the file waits for it,
    // and both start.
    void twin_starts_in_an_empty_folder_both_start() {
        for (int round = 0; round < 40; ++round) {
            const QString fresh = folder.filePath(u"twins_%1.db"_s.arg(round));
            std::latch go(2);
            QStringList failures;
            std::mutex guard;
            auto start = [&] {
                go.arrive_and_wait();
                try {
                    GameDatabase(fresh).init_database();
                } catch (const StoreError& error) {
                    const std::lock_guard lock(guard);
                    failures << QString::fromUtf8(error.what());
                }
            };
            std::thread first(start);
            std::thread second(start);
            first.join();
            second.join();
            QVERIFY2(failures.isEmpty(),
                     qPrintable(u"round %1: "_s.arg(round) + failures.join(u' ')));
        }
    }

    // A data file that is a link to the journal makes the journal the data
    // file itself: it is not read as a journal, nor written as one.
    void a_journal_that_is_the_data_file_is_unusable() {
        const QString journal = journal_beside(path);
        journal_add(journal, a_result(u"Kept"_s, 5));
        QVERIFY(QFile::link(journal, path));
        const QByteArray before = bytes_of(journal);
        for (const bool keeping : {false, true}) {
            try {
                if (keeping) {
                    journal_add(journal, a_result(u"New"_s, 9));
                } else {
                    journal_entries(journal);
                }
                QFAIL("the data file was taken for the journal");
            } catch (const JournalUnusable& error) {
                QVERIFY2(QString::fromUtf8(error.what()).contains(u"the game's data file itself"_s),
                         error.what());
            }
        }
        QCOMPARE(bytes_of(journal), before);
    }

    // Two games keeping a result in the same journal at once both reach the
    // disk: each takes the journal's write lock before it reads.
    void two_games_keep_at_once() {
        const QString journal = journal_beside(path);
        QFile::remove(journal);
        journal_add(journal, a_result(u"First"_s, 1));
        SQLite::Database other(journal.toStdString(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN IMMEDIATE");
        other.exec("UPDATE kept SET refused = refused");
        std::thread later([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.exec("COMMIT");
        });
        try {
            journal_add(journal, a_result(u"Second"_s, 2));
        } catch (const StoreError& error) {
            later.join();
            QFAIL(error.what());
        }
        later.join();
        QCOMPARE(journal_entries(journal).size(), 2);

        // Held past the busy time, it is named as what it is.
        other.exec("BEGIN EXCLUSIVE");
        try {
            journal_add(journal, a_result(u"Third"_s, 3));
            QFAIL("a locked journal took a result");
        } catch (const StoreError& error) {
            const QString told = QString::fromStdString(error.what());
            QVERIFY2(told.contains(u"The game's file of kept scores \""_s + journal +
                                   u"\" is locked by another program"_s),
                     qPrintable(told));
        }
        other.exec("ROLLBACK");
    }

    // The grown-ups' program reads a file in write-ahead logging, with its
    // log or without, and leaves the folder exactly as it found it.
    void progress_reads_a_wal_file_and_leaves_nothing_beside_it_data() {
        QTest::addColumn<bool>("with_log");
        QTest::newRow("rows in the log") << true;
        QTest::newRow("no log") << false;
    }
    void progress_reads_a_wal_file_and_leaves_nothing_beside_it() {
        QFETCH(bool, with_log);
        QTemporaryDir place;
        const QString file = place.filePath(u"kelvora_data.db"_s);
        GameDatabase(file).init_database();
        std::optional<SQLite::Database> writer;
        writer.emplace(file.toStdString(), SQLite::OPEN_READWRITE);
        writer->exec("PRAGMA journal_mode = WAL");
        writer->exec("PRAGMA wal_autocheckpoint = 0");
        for (int i = 0; i < 3; ++i) {
            writer->exec(
                u"INSERT INTO scoreboard (name, score, status) VALUES ('P%1', %1, "
                "'FINISHED')"_s.arg(i)
                    .toStdString());
        }
        if (!with_log) writer.reset();  // the last connection folds the log in
        QCOMPARE(QFileInfo::exists(file + u"-wal"_s), with_log);

        auto listing = [&place] {
            QStringList files;
            for (const QFileInfo& info : QDir(place.path()).entryInfoList(QDir::Files)) {
                files << info.fileName() + u' ' +
                             QString::fromLatin1(QCryptographicHash::hash(bytes_of(info.filePath()),
                                                                          QCryptographicHash::Sha1)
                                                     .toHex());
            }
            return files;
        };
        const QStringList before = listing();
        const FileReading reading = read_results(file);
        QCOMPARE(int(reading.outcome), int(FileReading::Outcome::read));
        QCOMPARE(reading.results.size(), 3);
        QCOMPARE(listing(), before);
    }
};

QTEST_GUILESS_MAIN(GameDatabaseTest)
#include "test_game_database.moc"
