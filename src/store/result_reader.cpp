// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/result_reader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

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

// A text of the engine's own (a column's name, the file's encoding) as
// UTF-8, whatever encoding the file keeps its texts in.
QString text_at(sqlite3_stmt* statement, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

// The texts already read in one column, so that a name, date or difficulty
// stored a thousand times is one shared string: converting and keeping each
// copy apart cost more than the engine's whole read.
class SharedTexts {
public:
    // A text is read by its byte length, so a NUL inside a stored name does
    // not end it there. `as_stored` takes the bytes as the file holds them
    // (a blob, or a text in a file kept in UTF-8), without the copy the
    // engine makes to end a text with a NUL; else a text comes as UTF-8.
    QString text_of(sqlite3_value* value, bool as_stored) {
        const auto* bytes = as_stored ? static_cast<const char*>(sqlite3_value_blob(value))
                                      : reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int size = sqlite3_value_bytes(value);
        // The row before often holds the same (a name, a date, "FINISHED").
        if (last >= 0) {
            const QByteArray& before = stored.at(last);
            if (size == before.size() &&
                (size == 0 ||
                 std::memcmp(bytes, before.constData(), static_cast<std::size_t>(size)) == 0)) {
                return texts.at(last);
            }
        }
        if (misses_when_full > most_remembered) return decoded(bytes, size);
        if (const auto found = seen.constFind(QByteArray::fromRawData(bytes, size));
            found != seen.cend()) {
            last = found.value();
            return texts.at(last);
        }
        QString text = decoded(bytes, size);
        if (texts.size() < most_remembered) {
            last = texts.size();
            stored.append(QByteArray(bytes, size));
            texts.append(text);
            seen.insert(stored.last(), last);
        } else {
            // A column of texts that hardly repeat (a date in a file of many
            // years) is not looked up any more once it has missed this often.
            ++misses_when_full;
        }
        return text;
    }

private:
    // UTF-8 bytes as text; plain ASCII (a date, a time, a status) takes the
    // quicker Latin-1 path, which gives the same text for those bytes.
    static QString decoded(const char* bytes, int size) {
        const bool ascii = std::all_of(bytes, bytes + size,
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        return ascii ? QString::fromLatin1(bytes, size) : QString::fromUtf8(bytes, size);
    }

    static constexpr qsizetype most_remembered = 4096;
    // The texts met, as stored and as read, and where each is kept. Kept by
    // place, the text of the row before is compared and taken without
    // touching a count of its shares.
    QList<QByteArray> stored;
    QList<QString> texts;
    QHash<QByteArray, qsizetype> seen;
    qsizetype misses_when_full = 0;
    qsizetype last = -1;  // the place of the text of the row before, if kept
};

// A column's value, read through the engine's value of the column rather
// than column by column calls, each of which checks the statement, the row
// and the column again: for a hundred thousand rows that was most of the
// read. The value is only read here, on the connection's own thread. It is
// made in `into`, which holds no value yet.
void read_value(DbValue& into, sqlite3_stmt* statement, int column, SharedTexts& texts, bool utf8) {
    sqlite3_value* value = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            into.emplace<qint64>(sqlite3_value_int64(value));
            return;
        case SQLITE_FLOAT:
            into.emplace<double>(sqlite3_value_double(value));
            return;
        case SQLITE_TEXT:
            into.emplace<QString>(texts.text_of(value, utf8));
            return;
        case SQLITE_BLOB:
            into.emplace<QString>(texts.text_of(value, true));
            return;
        default:
            return;
    }
}

// Asks the system for a list's room at once, before the rows are read into
// it: each page it hands out on first touch costs a trap of its own, and a
// hundred thousand results are 27 MB, 6 600 pages. A large list's room is
// backed with huge pages where the system has them. Hints only; the list
// works the same without them, and neither changes a byte of it.
void prepare_room(const QList<StoredResult>& list) {
    auto advise = [&list](std::size_t unit, int advice) {
        void* room = const_cast<StoredResult*>(list.constData());
        std::size_t size = static_cast<std::size_t>(list.capacity()) * sizeof(StoredResult);
        if (std::align(unit, unit, room, size) == nullptr) return;  // not one whole unit
        madvise(room, size - size % unit, advice);
    };
    advise(std::size_t{2} << 20, MADV_HUGEPAGE);
    advise(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), MADV_POPULATE_WRITE);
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

namespace {

// Whether the database header of `file` says it is in write-ahead logging.
bool in_wal_mode(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = in.read(100);
    return header.size() == 100 && header.startsWith("SQLite format 3") && header[18] == 2 &&
           header[19] == 2;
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
    // A file another program switched to write-ahead logging is read without
    // the log's shared memory file, which even a read-only connection would
    // make beside it: with no log, the file alone holds every committed row
    // and is read as unchanging; with one, the file and its log are read
    // from a private copy that goes with this call.
    std::optional<QTemporaryDir> copy_folder;
    QByteArray encoded = file.toUtf8();
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    if (in_wal_mode(file)) {
        const QString log = file + QStringLiteral("-wal");
        if (QFileInfo(log).size() == 0) {
            encoded = QUrl::fromLocalFile(file).toEncoded() + "?immutable=1";
            flags |= SQLITE_OPEN_URI;
        } else {
            copy_folder.emplace(QDir::temp().filePath(QStringLiteral("zelvaro-progress-XXXXXX")));
            const QString copy = copy_folder->filePath(QStringLiteral("copy.db"));
            if (!copy_folder->isValid() || !QFile::copy(file, copy) ||
                !QFile::copy(log, copy + QStringLiteral("-wal"))) {
                return refusal(FileReading::Outcome::busy,
                               QStringLiteral("The file %1 could not be read just now: its "
                                              "write-ahead log could not be copied to read it "
                                              "safely. Try again.")
                                   .arg(quoted(file)));
            }
            encoded = copy.toUtf8();
            flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
        }
    }
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(encoded.constData(), &raw, flags, nullptr);
    Connection db(raw);
    if (code != SQLITE_OK) return engine_failure(file, db.get(), code);
    sqlite3_extended_result_codes(db.get(), 1);
    // One pass over the rows reads each page once: a small page cache keeps
    // the engine from taking 2 MB of fresh memory for pages it never reads
    // again.
    sqlite3_exec(db.get(), "PRAGMA cache_size = 32", nullptr, nullptr, nullptr);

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
                prepare_room(reading.results);
            }
        }
    }
    bool utf8 = true;
    {
        sqlite3_stmt* raw_encoding = nullptr;
        if (sqlite3_prepare_v2(db.get(), "PRAGMA encoding", -1, &raw_encoding, nullptr) ==
            SQLITE_OK) {
            Statement encoding(raw_encoding);
            if (sqlite3_step(encoding.get()) == SQLITE_ROW) {
                utf8 = text_at(encoding.get(), 0) == QLatin1String("UTF-8");
            }
        }
    }
    std::array<SharedTexts, result_columns.size()> texts;
    while ((code = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = rows.get();
        StoredResult& result = reading.results.emplace_back();
        result.row_id = sqlite3_column_int64(row, 0);
        read_value(result.name, row, 1, texts[0], utf8);
        read_value(result.age, row, 2, texts[1], utf8);
        read_value(result.score, row, 3, texts[2], utf8);
        read_value(result.level, row, 4, texts[3], utf8);
        read_value(result.difficulty, row, 5, texts[4], utf8);
        read_value(result.time_stamp, row, 6, texts[5], utf8);
        read_value(result.date_stamp, row, 7, texts[6], utf8);
        read_value(result.status, row, 8, texts[7], utf8);
        result.file = file_index;
    }
    if (code != SQLITE_DONE) return engine_failure(file, db.get(), code);

    // The registered children, for those who never played. A file without
    // the table (or with another layout of it) simply has none.
    {
        sqlite3_stmt* raw_players = nullptr;
        if (sqlite3_prepare_v2(db.get(), "SELECT name, age, grade FROM players ORDER BY rowid", -1,
                               &raw_players, nullptr) == SQLITE_OK) {
            Statement players(raw_players);
            std::array<SharedTexts, 3> player_texts;
            while ((code = sqlite3_step(players.get())) == SQLITE_ROW) {
                RegisteredPlayer& player = reading.players.emplace_back();
                read_value(player.name, players.get(), 0, player_texts[0], utf8);
                read_value(player.age, players.get(), 1, player_texts[1], utf8);
                read_value(player.grade, players.get(), 2, player_texts[2], utf8);
                player.file = file_index;
            }
            if (code != SQLITE_DONE) return engine_failure(file, db.get(), code);
        }
    }
    return reading;
}
