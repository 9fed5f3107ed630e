#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>

// A value as the database holds it. Old rows may lack a column entirely, and
// nothing stops a file from holding text where a number is declared, so the
// leaderboard keeps each value in the kind it was stored as.
using DbValue = std::variant<std::monostate, qint64, double, QString>;

struct Profile {
    QString name;
    std::optional<qint64> age;
    QString grade;
};

// One finished or surrendered quiz, as it is stored.
struct ScoreRecord {
    QString name;
    std::optional<qint64> age;
    int score = 0;
    int level = 0;
    QString difficulty;
    QString time_stamp;
    QString date_stamp;
    QString status;
};

// One leaderboard line, in the column order of the select.
struct LeaderboardRow {
    DbValue name, age, level, difficulty, score, date_stamp, time_stamp, status;
};

// Any failure of the engine. what() is a plain sentence naming the file and
// the engine's message, fit to be shown to the person at the PC.
class StoreError : public std::runtime_error {
public:
    StoreError(const QString& sentence, int extended_code);
    int extended_code() const { return code; }

private:
    int code;
};

// The game's data file. Holds only its path: every operation opens its own
// connection, runs its statements with positional parameters, commits when it
// wrote and closes the connection before returning, so nothing stays open
// between clicks. Every operation either completes or throws StoreError and
// leaves the file as it was.
class GameDatabase {
public:
    explicit GameDatabase(QString path);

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

    // The 15 best results, highest score first.
    QList<LeaderboardRow> leaderboard() const;

private:
    QString file;
};
