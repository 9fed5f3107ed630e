#include "store/game_database.h"

#include <QFileInfo>
#include <QStringList>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <utility>

namespace {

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

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString text_of(const SQLite::Column& column) {
    return column.isNull() ? QString() : QString::fromUtf8(column.getText());
}

std::optional<qint64> integer_of(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getInt64();
}

DbValue value_of(const SQLite::Column& column) {
    switch (column.getType()) {
        case SQLITE_INTEGER:
            return qint64{column.getInt64()};
        case SQLITE_FLOAT:
            return column.getDouble();
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            return QString::fromUtf8(column.getText());
        default:
            return std::monostate{};
    }
}

void bind_optional(SQLite::Statement& statement, int index, const std::optional<qint64>& value) {
    if (value) {
        statement.bind(index, static_cast<int64_t>(*value));
    } else {
        statement.bind(index);
    }
}

// Opens (and, when missing, creates) the file. The connection closes when the
// returned object goes out of scope.
SQLite::Database connect(const QString& file) {
    return SQLite::Database(utf8(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                            busy_timeout_ms);
}

[[noreturn]] void fail(const QString& file, const SQLite::Exception& error) {
    const QString where = QFileInfo(file).absoluteFilePath();
    throw StoreError(QStringLiteral("The game could not use its data file \"%1\": %2.")
                         .arg(where, QString::fromUtf8(error.getErrorStr())),
                     error.getExtendedErrorCode());
}

// Runs one operation on its own connection and turns an engine failure into
// StoreError.
template <typename Operation>
auto with_connection(const QString& file, Operation&& operation) {
    try {
        SQLite::Database db = connect(file);
        return operation(db);
    } catch (const SQLite::Exception& error) {
        fail(file, error);
    }
}

}  // namespace

StoreError::StoreError(const QString& sentence, int extended_code)
    : std::runtime_error(sentence.toStdString()), code(extended_code) {}

GameDatabase::GameDatabase(QString path) : file(std::move(path)) {}

void GameDatabase::init_database() const {
    with_connection(file, [](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        db.exec(create_players);

        QStringList columns;
        SQLite::Statement info(db, "PRAGMA table_info(scoreboard)");
        while (info.executeStep()) columns << text_of(info.getColumn(1));

        if (columns.isEmpty()) {
            db.exec(create_scoreboard);
        } else {
            for (const LateColumn& late : late_columns) {
                if (!columns.contains(QLatin1String(late.name))) db.exec(late.statement);
            }
        }
        transaction.commit();
    });
}

GameDatabase::AddPlayer GameDatabase::add_player(const QString& name, qint64 age,
                                                 const QString& grade) const {
    try {
        SQLite::Database db = connect(file);
        SQLite::Statement insert(db, "INSERT INTO players (name, age, grade) VALUES (?, ?, ?)");
        insert.bind(1, utf8(name));
        insert.bind(2, static_cast<int64_t>(age));
        insert.bind(3, utf8(grade));
        insert.exec();
        return AddPlayer::added;
    } catch (const SQLite::Exception& error) {
        if (error.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE)
            return AddPlayer::duplicate_name;
        fail(file, error);
    }
}

QList<Profile> GameDatabase::list_profiles() const {
    return with_connection(file, [](SQLite::Database& db) {
        QList<Profile> profiles;
        SQLite::Statement select(db, "SELECT name, age, grade FROM players ORDER BY name LIMIT 4");
        while (select.executeStep()) {
            profiles.append({text_of(select.getColumn(0)), integer_of(select.getColumn(1)),
                             text_of(select.getColumn(2))});
        }
        return profiles;
    });
}

void GameDatabase::add_result(const ScoreRecord& record) const {
    with_connection(file, [&record](SQLite::Database& db) {
        SQLite::Statement insert(db,
                                 "INSERT INTO scoreboard (name, age, score, level, difficulty, "
                                 "time_stamp, date_stamp, status) VALUES (?,?,?,?,?,?,?,?)");
        insert.bind(1, utf8(record.name));
        bind_optional(insert, 2, record.age);
        insert.bind(3, record.score);
        insert.bind(4, record.level);
        insert.bind(5, utf8(record.difficulty));
        insert.bind(6, utf8(record.time_stamp));
        insert.bind(7, utf8(record.date_stamp));
        insert.bind(8, utf8(record.status));
        insert.exec();
    });
}

QList<LeaderboardRow> GameDatabase::leaderboard() const {
    return with_connection(file, [](SQLite::Database& db) {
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
