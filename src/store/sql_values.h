// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Moving values between the engine and the game, for the store's own files.
// Texts go both ways by their length, so a NUL inside a stored name is
// carried as a character and never cuts the name short.

#include "store/game_database.h"
#include "store/stored_text.h"

#include <QFileInfo>
#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <string>

namespace sql {

inline std::string utf8(const QString& text) {
    return text.toStdString();
}

// A column's text, all of its bytes; empty for no value.
inline QString text_of(const SQLite::Column& column) {
    if (column.isNull()) return {};
    const char* text = column.getText();  // before getBytes(), as the engine asks
    return from_stored_bytes(text, column.getBytes());
}

// A column's value in the kind it is stored as.
inline DbValue value_of(const SQLite::Column& column) {
    switch (column.getType()) {
        case SQLITE_INTEGER:
            return qint64{column.getInt64()};
        case SQLITE_FLOAT:
            return column.getDouble();
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            return text_of(column);
        default:
            return std::monostate{};
    }
}

// A column's bytes and kind, as the file holds them; null for no value. Read
// it before the column's text: the engine turns a BLOB read as text into one.
inline StoredBytes bytes_of(const SQLite::Column& column) {
    if (column.isNull()) return {};
    const auto* data = static_cast<const char*>(column.getBlob());
    StoredBytes stored{QByteArray(data != nullptr ? data : "", column.getBytes()),
                       column.getType() == SQLITE_BLOB};
    return stored;
}

// Binds a name as the file held it when it came from there, else as UTF-8.
inline void bind_name(SQLite::Statement& statement, int index, const QString& name,
                      const StoredBytes& stored) {
    if (!stored.held()) {
        statement.bind(index, utf8(name));
    } else if (stored.blob) {
        statement.bind(index, stored.bytes.constData(), static_cast<int>(stored.bytes.size()));
    } else {
        statement.bind(index, std::string(stored.bytes.constData(),
                                          static_cast<std::size_t>(stored.bytes.size())));
    }
}

// Binds `value` in the kind it holds.
inline void bind_value(SQLite::Statement& statement, int index, const DbValue& value) {
    if (const auto* number = std::get_if<qint64>(&value)) {
        statement.bind(index, static_cast<int64_t>(*number));
    } else if (const auto* real = std::get_if<double>(&value)) {
        statement.bind(index, *real);
    } else if (const auto* text = std::get_if<QString>(&value)) {
        statement.bind(index, utf8(*text));
    } else {
        statement.bind(index);
    }
}

// Binds a result's eight stored values to parameters 1 to 8, in the order
// of the scoreboard's columns: name, age, score, level, difficulty, time,
// date, status.
inline void bind_record(SQLite::Statement& statement, const ScoreRecord& record) {
    bind_name(statement, 1, record.name, record.stored_name);
    bind_value(statement, 2, record.age);
    statement.bind(3, record.score);
    statement.bind(4, record.level);
    statement.bind(5, utf8(record.difficulty));
    statement.bind(6, utf8(record.time_stamp));
    statement.bind(7, utf8(record.date_stamp));
    statement.bind(8, utf8(record.status));
}

// A result's eight stored values from columns `first` to `first + 7` of the
// row `select` stands on, in the order bind_record binds them.
inline ScoreRecord record_at(SQLite::Statement& select, int first) {
    ScoreRecord record;
    // The bytes and kind first: reading a BLOB as text turns it into one.
    record.stored_name = bytes_of(select.getColumn(first));
    record.name = text_of(select.getColumn(first));
    record.age = value_of(select.getColumn(first + 1));
    record.score = select.getColumn(first + 2).getInt();
    record.level = select.getColumn(first + 3).getInt();
    record.difficulty = text_of(select.getColumn(first + 4));
    record.time_stamp = text_of(select.getColumn(first + 5));
    record.date_stamp = text_of(select.getColumn(first + 6));
    record.status = text_of(select.getColumn(first + 7));
    return record;
}

// The primary result code of a failure, without its extended part.
inline int primary(int extended_code) {
    return extended_code & 0xff;
}

// Whether the file refuses this one row for good: waiting will not help, but
// the next row may well go in.
inline bool refused_for_good(int extended_code) {
    const int code = primary(extended_code);
    return code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH || code == SQLITE_TOOBIG;
}

// Turns an engine failure on `file` into StoreError, with the plain sentence
// for it.
[[noreturn]] inline void fail(const QString& file, const SQLite::Exception& error) {
    const QString where = QFileInfo(file).absoluteFilePath();
    // what() is the engine's message for this very failure ("table scoreboard
    // has no column named age"); getErrorStr() would only name its kind ("SQL
    // logic error").
    throw StoreError(fault_sentence(where, error.getExtendedErrorCode(),
                                    QString::fromUtf8(error.what()), file_state(where)),
                     error.getExtendedErrorCode());
}

// Refuses a file whose tables are not the game's, before anything in it
// changed; `what` says what was found.
[[noreturn]] inline void refuse(const QString& file, const QString& what) {
    const QString where = QFileInfo(file).absoluteFilePath();
    throw StoreError(fault_sentence(where, not_our_file, QString(), file_state(where)) +
                         QStringLiteral(" (The game found that %1.)").arg(what),
                     not_our_file);
}

}  // namespace sql
