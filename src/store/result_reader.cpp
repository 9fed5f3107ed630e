// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/result_reader.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <array>
#include <memory>

namespace {

// The columns of a result, in the order of StoredResult's fields. A file of
// an older layout lacks some; they read as no value.
constexpr std::array<const char*, 8> result_columns{
    "name", "age", "score", "level", "difficulty", "time_stamp", "date_stamp", "status"};

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A text is read by its byte length, so a NUL inside a stored name does not
// end it there.
QString text_at(sqlite3_stmt* statement, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

// The texts already read in one column, so that a name, date or difficulty
// stored a thousand times is one shared string: converting and keeping each
// copy apart cost more than the engine's whole read. A column of texts that
// never repeat stops being remembered after a while.
class SharedTexts {
public:
    QString text_at(sqlite3_stmt* statement, int column) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        const QByteArray key = QByteArray::fromRawData(bytes, size);
        if (const auto found = seen.constFind(key); found != seen.cend()) return found.value();
        QString text = QString::fromUtf8(bytes, size);
        if (seen.size() < most_remembered) seen.insert(QByteArray(bytes, size), text);
        return text;
    }

private:
    static constexpr qsizetype most_remembered = 4096;
    QHash<QByteArray, QString> seen;
};

DbValue value_at(sqlite3_stmt* statement, int column, SharedTexts& texts) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return qint64{sqlite3_column_int64(statement, column)};
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            return texts.text_at(statement, column);
        default:
            return std::monostate{};
    }
}

FileReading refusal(FileReading::Outcome outcome, const QString& sentence) {
    FileReading reading;
    reading.outcome = outcome;
    reading.sentence = sentence;
    return reading;
}

// The sentence for an engine failure on `file` (an absolute path).
FileReading engine_failure(const QString& file, sqlite3* db, int code) {
    const QString engine = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db))
                                         : QString::fromUtf8(sqlite3_errstr(code));
    const QString said = QStringLiteral(" (The engine said: %1.)").arg(engine);
    const QString name = quoted(file);
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return refusal(FileReading::Outcome::busy,
                           QStringLiteral("The file %1 is locked by another program, most likely "
                                          "the game saving a result. It is read as soon as it is "
                                          "free.")
                               .arg(name));
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return refusal(FileReading::Outcome::refused,
                           QStringLiteral("The file %1 is not a data file of the game, or it is "
                                          "damaged. It is left exactly as it is.")
                                   .arg(name) +
                               said);
        case SQLITE_READONLY:
            if (code == SQLITE_READONLY_ROLLBACK) {
                return refusal(FileReading::Outcome::refused,
                               QStringLiteral("The file %1 was left half-saved: a program stopped "
                                              "while writing it, and its journal %2 lies beside "
                                              "it. It is left exactly as it is; start the game "
                                              "on it once to finish the repair, or copy both "
                                              "files together.")
                                       .arg(name, quoted(file + QStringLiteral("-journal"))) +
                                   said);
            }
            return refusal(FileReading::Outcome::refused,
                           QStringLiteral("The file %1 could not be read.").arg(name) + said);
        case SQLITE_IOERR:
            return refusal(FileReading::Outcome::refused,
                           QStringLiteral("The file %1 could not be read: the disk may have been "
                                          "removed or may be failing.")
                                   .arg(name) +
                               said);
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return refusal(FileReading::Outcome::refused,
                           QStringLiteral("The file %1 could not be opened. Check that it is a "
                                          "file, not a folder, and that you may read it.")
                                   .arg(name) +
                               said);
        default:
            return refusal(FileReading::Outcome::refused,
                           QStringLiteral("The file %1 could not be read.").arg(name) + said);
    }
}

}  // namespace

FileReading read_results(const QString& path, int file_index) {
    const QFileInfo info(path);
    const QString file = info.absoluteFilePath();
    if (!info.exists()) {
        return refusal(FileReading::Outcome::missing,
                       QStringLiteral("There is no file %1. The game makes its data file the "
                                      "first time it starts.")
                           .arg(quoted(file)));
    }

    // Read-only in the engine's sense: it takes only shared locks, never makes
    // a journal and refuses every write, so nothing below can change the file.
    // The connection never leaves this call's thread, so the engine need not
    // lock it around every column read.
    sqlite3* raw = nullptr;
    const QByteArray encoded = file.toUtf8();
    int code = sqlite3_open_v2(encoded.constData(), &raw,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection db(raw);
    if (code != SQLITE_OK) return engine_failure(file, db.get(), code);
    sqlite3_extended_result_codes(db.get(), 1);

    // Which of the result columns the file has; no table at all means it is
    // some other program's database.
    QStringList present;
    {
        sqlite3_stmt* raw_info = nullptr;
        code = sqlite3_prepare_v2(db.get(), "SELECT name FROM pragma_table_info('scoreboard')", -1,
                                  &raw_info, nullptr);
        Statement columns(raw_info);
        if (code != SQLITE_OK) return engine_failure(file, db.get(), code);
        while ((code = sqlite3_step(columns.get())) == SQLITE_ROW) {
            present << text_at(columns.get(), 0);
        }
        if (code != SQLITE_DONE) return engine_failure(file, db.get(), code);
    }
    if (!present.contains(QLatin1String("name")) || !present.contains(QLatin1String("score"))) {
        return refusal(FileReading::Outcome::refused,
                       QStringLiteral("The file %1 is a database, but not a data file of the "
                                      "game: it holds no results. It is left exactly as it is.")
                           .arg(quoted(file)));
    }

    QString select = QStringLiteral("SELECT rowid");
    for (const char* column : result_columns) {
        const QString name = QLatin1String(column);
        select += present.contains(name) ? QStringLiteral(", \"%1\"").arg(name)
                                         : QStringLiteral(", NULL");
    }
    select += QStringLiteral(" FROM scoreboard ORDER BY rowid");

    sqlite3_stmt* raw_select = nullptr;
    const QByteArray select_text = select.toUtf8();
    code = sqlite3_prepare_v2(db.get(), select_text.constData(), -1, &raw_select, nullptr);
    Statement rows(raw_select);
    if (code != SQLITE_OK) return engine_failure(file, db.get(), code);

    FileReading reading;
    reading.outcome = FileReading::Outcome::read;
    // Room for every row at once: growing a list of a hundred thousand
    // results step by step moves each of them several times into memory the
    // system has to hand out afresh. The count is only a hint.
    {
        sqlite3_stmt* raw_count = nullptr;
        if (sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM scoreboard", -1, &raw_count,
                               nullptr) == SQLITE_OK) {
            Statement count(raw_count);
            if (sqlite3_step(count.get()) == SQLITE_ROW) {
                reading.results.reserve(sqlite3_column_int64(count.get(), 0));
            }
        }
    }
    std::array<SharedTexts, result_columns.size()> texts;
    while ((code = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = rows.get();
        StoredResult result;
        result.row_id = sqlite3_column_int64(row, 0);
        result.name = value_at(row, 1, texts[0]);
        result.age = value_at(row, 2, texts[1]);
        result.score = value_at(row, 3, texts[2]);
        result.level = value_at(row, 4, texts[3]);
        result.difficulty = value_at(row, 5, texts[4]);
        result.time_stamp = value_at(row, 6, texts[5]);
        result.date_stamp = value_at(row, 7, texts[6]);
        result.status = value_at(row, 8, texts[7]);
        result.file = file_index;
        reading.results.append(std::move(result));
    }
    if (code != SQLITE_DONE) return engine_failure(file, db.get(), code);
    return reading;
}
