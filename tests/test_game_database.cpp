// The data file on real SQLite files in a temporary folder.

#include "store/game_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace {

const QString players_sql =
    "CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT UNIQUE, age INTEGER, grade TEXT)";
const QString scoreboard_sql =
    "CREATE TABLE scoreboard (id INTEGER PRIMARY KEY, name TEXT, age INTEGER, score INTEGER, "
    "level INTEGER, difficulty TEXT, time_stamp TEXT, date_stamp TEXT, status TEXT)";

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

ScoreRecord result(const QString& name, int score) {
    return {name, 9, score, 2, "advance", "09:05", "05 Mar 2026", "FINISHED"};
}

}  // namespace

class GameDatabaseTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString path;

private slots:
    void init() {
        path = folder.filePath(QString("game_%1_%2.db")
                                   .arg(QTest::currentTestFunction(), QTest::currentDataTag())
                                   .replace(' ', '_'));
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
        database.add_result(result("Ali", 10));
        const QByteArray before = bytes_of(path);
        database.init_database();
        QCOMPARE(bytes_of(path), before);
    }

    void older_scoreboard_gets_missing_columns_at_the_end_data() {
        QTest::addColumn<QString>("old_columns");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("no difficulty") << "name TEXT, age INTEGER, score INTEGER, level INTEGER, "
                                          "time_stamp TEXT, date_stamp TEXT, status TEXT"
                                       << QStringList{"difficulty"};
        QTest::newRow("no age") << "name TEXT, score INTEGER, level INTEGER, difficulty TEXT, "
                                   "time_stamp TEXT, date_stamp TEXT, status TEXT"
                                << QStringList{"age"};
        QTest::newRow("no level, no difficulty") << "name TEXT, age INTEGER, score INTEGER, "
                                                    "time_stamp TEXT, date_stamp TEXT, status TEXT"
                                                 << QStringList{"level", "difficulty"};
        QTest::newRow("none of the three")
            << "name TEXT, score INTEGER, time_stamp TEXT, date_stamp TEXT, status TEXT"
            << QStringList{"age", "level", "difficulty"};
    }
    void older_scoreboard_gets_missing_columns_at_the_end() {
        QFETCH(QString, old_columns);
        QFETCH(QStringList, added);
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(QString("CREATE TABLE scoreboard (id INTEGER PRIMARY KEY, %1)")
                        .arg(old_columns)
                        .toStdString());
            db.exec(
                "INSERT INTO scoreboard (name, score, time_stamp, date_stamp, status) "
                "VALUES ('Old', 42, '10:00', '01 Jan 2024', 'FINISHED')");
        }
        GameDatabase database(path);
        database.init_database();

        SQLite::Database db(path.toStdString());
        QStringList expected{"id"};
        for (const QString& column : old_columns.split(", ")) expected << column.section(' ', 0, 0);
        QCOMPARE(scoreboard_columns(db), expected + added);

        const QList<LeaderboardRow> rows = database.leaderboard();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].name, DbValue(QString("Old")));
        QCOMPARE(rows[0].score, DbValue(qint64{42}));
        const QHash<QString, DbValue> late{
            {"age", rows[0].age}, {"level", rows[0].level}, {"difficulty", rows[0].difficulty}};
        for (const QString& column : added) {
            QVERIFY2(std::holds_alternative<std::monostate>(late[column]), qPrintable(column));
        }
    }

    void leaderboard_keeps_the_best_fifteen_in_order() {
        const GameDatabase database(path);
        database.init_database();
        const QList<int> scores{120, 7, 550, 33, 0, 89, 300, 45, 61, 12, 250, 99, 18, 77, 410, 5};
        for (int i = 0; i < scores.size(); ++i) {
            database.add_result(result(QString("P%1").arg(i), scores[i]));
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
        QCOMPARE(best.name, DbValue(QString("P2")));
        QCOMPARE(best.age, DbValue(qint64{9}));
        QCOMPARE(best.level, DbValue(qint64{2}));
        QCOMPARE(best.difficulty, DbValue(QString("advance")));
        QCOMPARE(best.date_stamp, DbValue(QString("05 Mar 2026")));
        QCOMPARE(best.time_stamp, DbValue(QString("09:05")));
        QCOMPARE(best.status, DbValue(QString("FINISHED")));
    }

    void profiles_are_the_first_four_by_code_point() {
        const GameDatabase database(path);
        database.init_database();
        for (const char* name : {"adam", "Zed", "bella", "Chen", "zara"}) {
            QCOMPARE(database.add_player(name, 8, "Darjah 2"), GameDatabase::AddPlayer::added);
        }
        QStringList listed;
        for (const Profile& profile : database.list_profiles()) listed << profile.name;
        QCOMPARE(listed, QStringList({"Chen", "Zed", "adam", "bella"}));
        const Profile first = database.list_profiles().first();
        QCOMPARE(first.age, std::optional<qint64>(8));
        QCOMPARE(first.grade, QString("Darjah 2"));
    }

    void duplicate_names_are_exact_matches() {
        const GameDatabase database(path);
        database.init_database();
        QCOMPARE(database.add_player("Ali", 9, "Darjah 3"), GameDatabase::AddPlayer::added);
        QCOMPARE(database.add_player("ali", 10, "Darjah 4"), GameDatabase::AddPlayer::added);
        QCOMPARE(database.add_player("Ali", 12, "Darjah 6"),
                 GameDatabase::AddPlayer::duplicate_name);
        const QList<Profile> profiles = database.list_profiles();
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(profiles[0].name, QString("Ali"));
        QCOMPARE(profiles[0].age, std::optional<qint64>(9));  // the first one is untouched
    }

    void result_without_age_is_stored_as_no_value() {
        const GameDatabase database(path);
        database.init_database();
        ScoreRecord record = result("Guest", 3);
        record.age.reset();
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
            QVERIFY(QString(error.what()).contains(path));
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, database.add_player("Ali", 9, "Darjah 3"));
        QVERIFY_THROWS_EXCEPTION(StoreError, database.leaderboard());
        QCOMPARE(bytes_of(path), junk);
        QCOMPARE(QDir(folder.path()).entryList({"*-journal", "*-wal"}, QDir::Files), QStringList());
    }

    void locked_file_fails_without_change() {
        const GameDatabase database(path);
        database.init_database();
        database.add_result(result("Ali", 10));
        SQLite::Database holder(path.toStdString(), SQLite::OPEN_READWRITE);
        holder.exec("BEGIN EXCLUSIVE");
        try {
            database.add_result(result("Bo", 20));
            QFAIL("a locked file took a write");
        } catch (const StoreError& error) {
            QCOMPARE(error.extended_code() & 0xff, SQLITE_BUSY);
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, database.init_database());
        holder.exec("ROLLBACK");
        QCOMPARE(database.leaderboard().size(), 1);
    }
};

QTEST_GUILESS_MAIN(GameDatabaseTest)
#include "test_game_database.moc"
