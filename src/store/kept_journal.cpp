// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/kept_journal.h"

#include "store/sql_values.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long, in milliseconds, a connection opened here waits for a lock another program holds
// before the engine reports busy. A journal attached to another connection goes by that
// connection's own timeout instead.
constexpr int busy_timeout_ms = 1000;

// The columns carry no declared type on purpose of the checks below: without one the engine
// converts nothing, so a value keeps the kind it was bound with. `id` is the rowid itself, which
// is why the last insert rowid can serve as the entry's id. Names and their order must stay equal
// to first_columns plus checksum_column, or checked_layout refuses the file the game has just
// made.
const char* const create_kept =
    "CREATE TABLE %1.kept (id INTEGER PRIMARY KEY, name, age, score, level, difficulty, "
    "time_stamp, date_stamp, status, refused, checksum)";

// The columns of the first version's table, and the one this version adds.
const QStringList first_columns{QStringLiteral("id"),         QStringLiteral("name"),
                                QStringLiteral("age"),        QStringLiteral("score"),
                                QStringLiteral("level"),      QStringLiteral("difficulty"),
                                QStringLiteral("time_stamp"), QStringLiteral("date_stamp"),
                                QStringLiteral("status"),     QStringLiteral("refused")};
// Kept apart from first_columns because ALTER TABLE appends a column at the end: an upgraded table
// and a freshly created one then list the same columns in the same order.
const QString checksum_column = QStringLiteral("checksum");

// Puts the schema name into a statement, since the engine takes no bound parameter there. It is
// "main" when the journal is opened by itself and "kept" when attach_journal has attached it to
// the data file's connection.
std::string in_schema(const QString& text, const QString& schema) {
    return text.arg(schema).toStdString();
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// `what` lands in the middle of JournalUnusable's sentence, after a colon and before a full stop,
// so it has to be a clause without a capital or a stop of its own.
[[noreturn]] void unusable(const QString& journal, const QString& what, int code = not_our_file) {
    throw JournalUnusable(journal, what, code);
}

// An engine failure on the journal: a file the engine cannot read as a
// database is unusable; anything else (busy, a full or failing disk) may pass.
[[noreturn]] void journal_failure(const QString& journal, const SQLite::Exception& error) {
    // An extended code keeps its primary code in the low byte, as SQLITE_CORRUPT_VTAB, 267, is 256
    // + 11 and so a kind of SQLITE_CORRUPT. The choice is made on the primary code, while the
    // exception carries the full one.
    const int code = sql::primary(error.getExtendedErrorCode());
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT) {
        unusable(journal,
                 QStringLiteral("it is damaged or is no database (the engine said: %1)")
                     .arg(QString::fromUtf8(error.what())),
                 error.getExtendedErrorCode());
    }
    // The data file's sentence for this failure, about the journal by name.
    const QString where = QFileInfo(journal).absoluteFilePath();
    // The replacement depends on the exact words that fault_sentence puts before the quoted path.
    // If those change, nothing is replaced and the message calls the journal the data file, so the
    // two texts must be changed together.
    const QString sentence = fault_sentence(where, error.getExtendedErrorCode(),
                                            QString::fromUtf8(error.what()), file_state(where))
                                 .replace(QStringLiteral("data file \"") + where + u'"',
                                          QStringLiteral("file of kept scores \"") + where + u'"');
    // A plain StoreError, not JournalUnusable: whoever catches JournalUnusable must not give up on
    // a journal that was merely busy for a moment.
    throw StoreError(sentence, error.getExtendedErrorCode());
}

// The checksum of an entry's stored values (columns 1 to 9 of a select of
// id and the first version's columns), each with its kind, so a value that
// changed by a single bit, or changed kind, no longer matches.
QByteArray checksum_of(SQLite::Statement& row) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int index = 1; index <= 9; ++index) {
        const SQLite::Column column = row.getColumn(index);
        const int kind = column.getType();
        // The kind goes in ahead of the value because the bytes alone can agree: the integer 0 and
        // the real number 0.0 are both eight zero bytes and differ only in this tag. A NULL adds
        // its tag and nothing else.
        const char tag = static_cast<char>(kind);
        hash.addData(QByteArrayView(&tag, 1));
        if (kind == SQLITE_INTEGER) {
            const qint64 value = column.getInt64();
            // The eight bytes are hashed as they lie in memory, so the width of the type is part
            // of the journal's format. Hashing a narrower integer here would make entries already
            // sealed fail their check.
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
        } else if (kind == SQLITE_FLOAT) {
            const double value = column.getDouble();
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
        } else if (kind != SQLITE_NULL) {
            const auto* data = static_cast<const char*>(column.getBlob());
            const qint64 size = column.getBytes();
            // The length fixes where a text ends. Without it, bytes could shift between one value
            // and the next, tag included, and still give the same stream. It also tells an empty
            // text, length 0, from a NULL.
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
            // For an empty BLOB the engine hands out a null pointer, so there is nothing to add
            // beyond the length.
            if (size > 0) hash.addData(QByteArrayView(data, size));
        }
    }
    return hash.result();
}

// A select of entries: id, the eight values, the refusal and, `with_checksum`,
// the checksum; `rest` is the clause after the table.
std::string entry_select(const QString& schema, bool with_checksum, const char* rest) {
    // The readers go by position: id is 0, the eight values are 1 to 8, the refusal is 9 and the
    // checksum, when asked for, is 10. A new column in between would shift checksum_of,
    // kinds_are_the_games and checked_entries alike. The checksum is optional because naming it on
    // a first-version table is an error.
    return QStringLiteral(
               "SELECT id, name, age, score, level, difficulty, time_stamp, "
               "date_stamp, status, refused%1 FROM %2.kept %3")
        .arg(with_checksum ? QStringLiteral(", checksum") : QString(), schema, QLatin1String(rest))
        .toStdString();
}

// Whether the values of the entry at `row` are of the kinds the game writes:
// a first-version journal has no checksum, and a damaged page reads as
// entries without values.
bool kinds_are_the_games(SQLite::Statement& row) {
    auto kind = [&row](int column) {
        return row.getColumn(column).getType();
    };
    const bool text_kinds = [&] {
        // Difficulty, time stamp, date stamp and status, by their place in entry_select.
        for (int column : {5, 6, 7, 8}) {
            if (kind(column) != SQLITE_TEXT) return false;
        }
        return true;
    }();
    // Age, column 2, is left unchecked because a profile's age may be of whatever kind the data
    // file held, and the name may be a BLOB for the same reason. The id must be above 0 since a
    // journal_id of 0 marks a result held in memory only.
    return kind(0) == SQLITE_INTEGER && row.getColumn(0).getInt64() > 0 &&
           (kind(1) == SQLITE_TEXT || kind(1) == SQLITE_BLOB) && kind(3) == SQLITE_INTEGER &&
           kind(4) == SQLITE_INTEGER && text_kinds &&
           (kind(9) == SQLITE_NULL || kind(9) == SQLITE_TEXT);
}

// Gives the entry `id` its checksum, from its values as they now stand.
void seal(SQLite::Database& db, const QString& schema, qint64 id) {
    // The values are read back from the table rather than taken from the caller, so the sum covers
    // exactly what a later check will read. It has to run after each change to columns 1 to 9 and
    // in the same transaction, or the entry counts as damaged. An id that is not there is passed
    // over.
    SQLite::Statement row(db, entry_select(schema, false, "WHERE id = ?"));
    row.bind(1, static_cast<int64_t>(id));
    if (!row.executeStep()) return;
    const QByteArray sum = checksum_of(row);
    SQLite::Statement update(db, in_schema(QStringLiteral("UPDATE %1.kept SET checksum = ? "
                                                          "WHERE id = ?"),
                                           schema));
    update.bind(1, sum.constData(), static_cast<int>(sum.size()));
    update.bind(2, static_cast<int64_t>(id));
    update.exec();
}

// `empty` is a file without tables at version 0, such as one just created; `first` is version 0
// with a table that has no checksums; `current` has journal_version and the checksum column.
enum class Layout { empty, first, current };

// Which layout the journal has; refuses everything that is not the game's.
Layout checked_layout(SQLite::Database& db, const QString& schema, const QString& journal) {
    {
        // The damage check comes first, since the answers of the queries after it mean little on a
        // broken file. A sound file gives the single row "ok"; otherwise each row tells of a
        // problem, and the sentence quotes three at most.
        SQLite::Statement check(db, in_schema(QStringLiteral("PRAGMA %1.integrity_check"), schema));
        QStringList problems;
        while (check.executeStep()) problems << sql::text_of(check.getColumn(0));
        if (problems != QStringList{QStringLiteral("ok")}) {
            unusable(journal,
                     QStringLiteral("it is damaged (the engine's check found: %1)")
                         .arg(problems.mid(0, 3).join(QStringLiteral("; "))),
                     SQLITE_CORRUPT);
        }
    }
    int tables = 0;
    {
        SQLite::Statement objects(
            db, in_schema(QStringLiteral("SELECT type, name FROM %1.sqlite_master"), schema));
        while (objects.executeStep()) {
            // Indexes, views and triggers are refused too, not only other tables: a trigger, for
            // one, could alter entries while the game writes them.
            if (sql::text_of(objects.getColumn(0)) != QLatin1String("table") ||
                sql::text_of(objects.getColumn(1)) != QLatin1String("kept")) {
                unusable(journal, QStringLiteral("it holds tables of another program"));
            }
            ++tables;
        }
    }
    SQLite::Statement version_of(db, in_schema(QStringLiteral("PRAGMA %1.user_version"), schema));
    version_of.executeStep();
    const int version = version_of.getColumn(0).getInt();
    // Both conditions count. A file without tables but with a version set is not taken for a new
    // one; it goes on with an empty column list and is refused at the end.
    if (tables == 0 && version == 0) return Layout::empty;
    if (version != 0 && version != journal_version) {
        unusable(journal,
                 QStringLiteral("it was written by another version of the game (its version is "
                                "%1, this game writes version %2)")
                     .arg(version)
                     .arg(journal_version));
    }
    QStringList columns;
    if (tables == 1) {
        SQLite::Statement info(db, in_schema(QStringLiteral("PRAGMA %1.table_info(kept)"), schema));
        while (info.executeStep()) columns << sql::text_of(info.getColumn(1));
    }
    // Version and columns have to agree. A table at version 0 that already has a checksum column,
    // for example, matches neither layout and is refused. The comparison covers names and order,
    // not declared types.
    if (version == 0 && columns == first_columns) return Layout::first;
    if (version == journal_version && columns == first_columns + QStringList{checksum_column}) {
        return Layout::current;
    }
    unusable(journal, QStringLiteral("its table is not the one this game writes"));
}

// Brings the journal to the current layout in several steps, so the caller needs a transaction
// around it; otherwise a stop half-way could leave a checksum column under version 0, which
// checked_layout refuses.
void prepare_for_writing(SQLite::Database& db, const QString& schema, Layout layout) {
    if (layout == Layout::current) return;
    if (layout == Layout::empty) {
        db.exec(in_schema(QString::fromLatin1(create_kept), schema));
    } else {
        db.exec(in_schema(QStringLiteral("ALTER TABLE %1.kept ADD COLUMN checksum"), schema));
        SQLite::Statement ids(db, in_schema(QStringLiteral("SELECT id FROM %1.kept"), schema));
        // The ids are collected to the end before the first seal, so the loop does not walk a
        // table it is updating.
        QList<qint64> all;
        while (ids.executeStep()) all << ids.getColumn(0).getInt64();
        for (const qint64 id : all) seal(db, schema, id);
    }
    db.exec(QStringLiteral("PRAGMA %1.user_version = %2")
                .arg(schema)
                .arg(journal_version)
                .toStdString());
}

// The synchronous setting belongs to the connection and cannot be changed inside a transaction, so
// it is made here, before the caller begins one.
SQLite::Database open_journal(const QString& journal, int flags) {
    SQLite::Database db(sql::utf8(journal), flags, busy_timeout_ms);
    // The entry is on disk before the child hears it is safe, and so is its
    // removal from the folder of the journal's own rollback file.
    db.exec("PRAGMA synchronous = EXTRA");
    return db;
}

// The data file whose journal `journal` is (journal_beside's other way).
QString data_file_of(const QString& journal) {
    const QFileInfo kept(journal);
    const QString name = kept.fileName();
    const QString marker = QStringLiteral("-kept");
    QString data = name;
    if (name.endsWith(marker)) {
        data.chop(marker.size());
    } else if (const qsizetype at = name.lastIndexOf(marker + u'.'); at >= 0) {
        data.remove(at, marker.size());
    }
    return QDir(kept.absolutePath()).filePath(data);
}

// The journal's first bytes, read without following a link and without
// waiting on a special file.
QByteArray header_of(const QByteArray& path) {
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return {};
    QByteArray bytes(100, '\0');
    const ssize_t got = ::pread(descriptor, bytes.data(), bytes.size(), 0);
    ::close(descriptor);
    bytes.truncate(got > 0 ? got : 0);
    return bytes;
}

// Why what is at `journal` is not the game's own journal, or nothing when it
// is one or nothing is there. Looked at without opening it through the
// engine, which would follow a link, write beside a file in write-ahead
// logging and change its bytes.
std::optional<QString> not_the_games_own(const QString& journal) {
    const QByteArray path = QFile::encodeName(journal);
    struct stat seen = {};
    if (::lstat(path.constData(), &seen) != 0) return std::nullopt;  // not there
    if (S_ISLNK(seen.st_mode)) {
        return QStringLiteral(
            "it is a link to another file, and the game keeps scores only in "
            "a file of its own");
    }
    if (S_ISDIR(seen.st_mode)) return QStringLiteral("it is a folder, not a file");
    if (!S_ISREG(seen.st_mode)) return QStringLiteral("it is not an ordinary file");
    if (seen.st_nlink > 1) {
        return QStringLiteral(
            "it is one file with more than one name (a hard link), so a "
            "change to it would change another file too");
    }
    struct stat data = {};
    if (::stat(QFile::encodeName(data_file_of(journal)).constData(), &data) == 0 &&
        data.st_dev == seen.st_dev && data.st_ino == seen.st_ino) {
        return QStringLiteral("it is the game's data file itself under another name");
    }
    // Bytes 18 and 19 of the header say 2 under write-ahead logging; a log
    // beside the file makes the engine use it whatever the header says.
    const QByteArray header = header_of(path);
    struct stat log = {};
    const bool wal = (header.size() >= 20 && header.startsWith("SQLite format 3") &&
                      (header[18] == 2 || header[19] == 2)) ||
                     ::lstat((path + "-wal").constData(), &log) == 0;
    if (wal) {
        return QStringLiteral(
            "another program switched it to write-ahead logging, which the "
            "game does not use");
    }
    return std::nullopt;
}

// Throws JournalUnusable when what is at `journal` is not the game's own.
void check_what_is_there(const QString& journal) {
    if (const auto what = not_the_games_own(journal)) unusable(journal, *what, SQLITE_CANTOPEN);
}

// Makes the journal an empty file of the game's own when nothing is there, so
// the engine only ever opens a file that is there: a link put in its place
// meanwhile is never followed, nor a file made where it points.
void create_if_missing(const QString& journal) {
    const QByteArray path = QFile::encodeName(journal);
    const int descriptor =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor >= 0) ::close(descriptor);
}

}  // namespace

bool something_at(const QString& journal) {
    struct stat seen = {};
    return ::lstat(QFile::encodeName(journal).constData(), &seen) == 0;
}

QString journal_beside(const QString& data_file) {
    // Keeps the folder and the suffix: "scores.db" gives "scores-kept.db", "a.b.db" gives
    // "a.b-kept.db" and a plain "scores" gives "scores-kept".
    const QFileInfo data(data_file);
    const QString suffix = data.suffix();
    const QString name = suffix.isEmpty()
                             ? data.fileName() + QStringLiteral("-kept")
                             : data.completeBaseName() + QStringLiteral("-kept.") + suffix;
    return QDir(data.absolutePath()).filePath(name);
}

// The sentence promises that nothing in the file was changed, so it may be thrown only before a
// write or where the write is rolled back. Both texts go in with one arg call, so a "%2" within
// the path is not taken for a place marker.
JournalUnusable::JournalUnusable(const QString& journal, const QString& what_is_wrong,
                                 int extended_code)
    : StoreError(QStringLiteral("The game cannot use its file of kept scores %1: %2. Scores "
                                "kept there earlier may still be inside it; the game has not "
                                "changed or deleted anything in it. New scores go into the data "
                                "file as usual. A grown-up may move the file to another folder "
                                "to keep what it holds, and the game then starts a new one.")
                     .arg(quoted(QFileInfo(journal).absoluteFilePath()), what_is_wrong),
                 extended_code) {}

// Checks the whole journal and returns its entries by ascending id. `upgrade` also creates or
// converts the table, so it needs a writable connection and an open transaction; a read-only
// caller passes false and can still read a first-version journal.
QList<KeptResult> checked_entries(SQLite::Database& db, const QString& schema,
                                  const QString& journal, bool upgrade) {
    try {
        const Layout layout = checked_layout(db, schema, journal);
        if (layout == Layout::empty) {
            if (upgrade) prepare_for_writing(db, schema, layout);
            return {};
        }
        const bool sums = layout == Layout::current;
        QList<KeptResult> entries;
        {
            // The block around this statement closes it before prepare_for_writing alters the
            // table it reads.
            SQLite::Statement select(db, entry_select(schema, sums, "ORDER BY id"));
            while (select.executeStep()) {
                if (!kinds_are_the_games(select)) {
                    unusable(journal,
                             QStringLiteral("it is damaged (an entry has values the "
                                            "game never writes)"),
                             SQLITE_CORRUPT);
                }
                if (sums) {
                    const SQLite::Column stored = select.getColumn(10);
                    const QByteArray expected = checksum_of(select);
                    // Kind and length are compared before the bytes, so memcmp stays within the
                    // stored value. An entry whose checksum is NULL, having been added without
                    // seal, fails here as well.
                    if (stored.getType() != SQLITE_BLOB || stored.getBytes() != expected.size() ||
                        std::memcmp(stored.getBlob(), expected.constData(),
                                    static_cast<std::size_t>(expected.size())) != 0) {
                        unusable(journal,
                                 QStringLiteral("it is damaged (an entry does not match "
                                                "its checksum)"),
                                 SQLITE_CORRUPT);
                    }
                }
                KeptResult kept;
                kept.journal_id = select.getColumn(0).getInt64();
                kept.record = sql::record_at(select, 1);
                kept.refused = sql::text_of(select.getColumn(9));
                entries << kept;
            }
        }
        // Comes after the last entry has passed, so a journal with one bad entry is refused before
        // anything is written and no damaged value gets a fresh checksum.
        if (upgrade) prepare_for_writing(db, schema, layout);
        return entries;
    } catch (const SQLite::Exception& error) {
        // JournalUnusable is no SQLite::Exception, so the refusals thrown above pass this handler
        // unchanged.
        journal_failure(journal, error);
    }
}

std::optional<QString> attach_journal(SQLite::Database& db, const QString& journal) {
    try {
        check_what_is_there(journal);
        try {
            SQLite::Statement attach(db, "ATTACH DATABASE ? AS kept");
            attach.bind(1, sql::utf8(journal));
            attach.exec();
        } catch (const SQLite::Exception& error) {
            unusable(journal,
                     QStringLiteral("it cannot be opened as a database (the engine said: %1)")
                         .arg(QString::fromUtf8(error.what())),
                     error.getExtendedErrorCode());
        }
    } catch (const JournalUnusable& problem) {
        return QString::fromStdString(problem.what());
    }
    return std::nullopt;
}

// The refusal is column 9 and so under the checksum; without the new seal the next check would
// refuse the whole journal over this entry. The table must already have the checksum column, so a
// first-version journal has to be upgraded beforehand.
void mark_refused(SQLite::Database& db, const QString& schema, const KeptResult& kept) {
    SQLite::Statement mark(
        db, in_schema(QStringLiteral("UPDATE %1.kept SET refused = ? WHERE id = ?"), schema));
    mark.bind(1, sql::utf8(kept.refused));
    mark.bind(2, static_cast<int64_t>(kept.journal_id));
    mark.exec();
    seal(db, schema, kept.journal_id);
}

// Has to run in the same transaction as the insert into the data file, so that the result is in
// exactly one of the two. Each checksum covers its own row alone, so the other entries need no new
// seal.
void remove_entry(SQLite::Database& db, const QString& schema, qint64 id) {
    SQLite::Statement done(db,
                           in_schema(QStringLiteral("DELETE FROM %1.kept WHERE id = ?"), schema));
    done.bind(1, static_cast<int64_t>(id));
    done.exec();
}

void journal_add(const QString& journal, const ScoreRecord& record, const QString& refused) {
    create_if_missing(journal);
    check_what_is_there(journal);
    try {
        SQLite::Database db = open_journal(journal, SQLite::OPEN_READWRITE);
        // The write lock at once: a second game keeping a result at the same
        // moment waits for it instead of failing half-way.
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        checked_entries(db, QStringLiteral("main"), journal, true);
        SQLite::Statement insert(db,
                                 "INSERT INTO kept (name, age, score, level, difficulty, "
                                 "time_stamp, date_stamp, status, refused) VALUES "
                                 "(?,?,?,?,?,?,?,?,?)");
        sql::bind_record(insert, record);
        if (refused.isEmpty()) {
            insert.bind(9);
        } else {
            insert.bind(9, sql::utf8(refused));
        }
        insert.exec();
        seal(db, QStringLiteral("main"), db.getLastInsertRowid());
        transaction.commit();
    } catch (const SQLite::Exception& error) {
        journal_failure(journal, error);
    }
}

QList<KeptResult> journal_entries(const QString& journal) {
    if (!something_at(journal)) return {};
    check_what_is_there(journal);
    try {
        SQLite::Database db(sql::utf8(journal), SQLite::OPEN_READONLY, busy_timeout_ms);
        SQLite::Transaction read(db, SQLite::TransactionBehavior::DEFERRED);
        return checked_entries(db, QStringLiteral("main"), journal, false);
    } catch (const SQLite::Exception& error) {
        journal_failure(journal, error);
    }
}
