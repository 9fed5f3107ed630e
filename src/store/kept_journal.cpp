// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/kept_journal.h"

#include "store/sql_values.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int busy_timeout_ms = 1000;

// A new journal's name is on disk only once its folder is synced too.
void sync_folder_of(const QString& file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// Whether the journal `db` is empty or the game's; refuses any other file.
JournalState checked_state(const QString& journal, SQLite::Database& db) {
    const JournalState state = journal_state(db, "main");
    if (state == JournalState::foreign) {
        sql::refuse(journal, QStringLiteral("it holds tables other than the game's journal"));
    }
    return state;
}

}  // namespace

QString journal_beside(const QString& data_file) {
    const QFileInfo data(data_file);
    const QString suffix = data.suffix();
    const QString name = suffix.isEmpty()
                             ? data.fileName() + QStringLiteral("-kept")
                             : data.completeBaseName() + QStringLiteral("-kept.") + suffix;
    return QDir(data.absolutePath()).filePath(name);
}

const char* const create_journal =
    "CREATE TABLE kept (id INTEGER PRIMARY KEY, name, age, score, level, difficulty, time_stamp, "
    "date_stamp, status, refused)";

JournalState journal_state(SQLite::Database& db, const char* schema) {
    const std::string prefix = std::string(schema) + ".";
    SQLite::Statement objects(db, "SELECT type, name FROM " + prefix + "sqlite_master");
    int tables = 0;
    while (objects.executeStep()) {
        if (sql::text_of(objects.getColumn(0)) != QLatin1String("table") ||
            sql::text_of(objects.getColumn(1)) != QLatin1String("kept")) {
            return JournalState::foreign;
        }
        ++tables;
    }
    if (tables == 0) return JournalState::empty;

    static const QStringList ours{QStringLiteral("id"),         QStringLiteral("name"),
                                  QStringLiteral("age"),        QStringLiteral("score"),
                                  QStringLiteral("level"),      QStringLiteral("difficulty"),
                                  QStringLiteral("time_stamp"), QStringLiteral("date_stamp"),
                                  QStringLiteral("status"),     QStringLiteral("refused")};
    QStringList columns;
    SQLite::Statement info(db, "PRAGMA " + prefix + "table_info(kept)");
    while (info.executeStep()) columns << sql::text_of(info.getColumn(1));
    return columns == ours ? JournalState::ours : JournalState::foreign;
}

KeptResult kept_entry(SQLite::Statement& select) {
    KeptResult kept;
    kept.journal_id = select.getColumn(0).getInt64();
    kept.record = sql::record_at(select, 1);
    kept.refused = sql::text_of(select.getColumn(9));
    return kept;
}

const char* const select_journal =
    "SELECT id, name, age, score, level, difficulty, time_stamp, date_stamp, status, refused "
    "FROM %1kept ORDER BY id";

void journal_add(const QString& journal, const ScoreRecord& record, const QString& refused) {
    const bool is_new = !QFileInfo::exists(journal);
    try {
        SQLite::Database db(sql::utf8(journal), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                            busy_timeout_ms);
        SQLite::Transaction transaction(db);
        if (checked_state(journal, db) == JournalState::empty) db.exec(create_journal);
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
        transaction.commit();
        if (is_new) sync_folder_of(journal);
    } catch (const SQLite::Exception& error) {
        sql::fail(journal, error);
    }
}

QList<KeptResult> journal_entries(const QString& journal) {
    if (!QFileInfo::exists(journal)) return {};
    try {
        SQLite::Database db(sql::utf8(journal), SQLite::OPEN_READONLY, busy_timeout_ms);
        if (checked_state(journal, db) == JournalState::empty) return {};
        QList<KeptResult> entries;
        SQLite::Statement select(db,
                                 QString::fromLatin1(select_journal).arg(QString()).toStdString());
        while (select.executeStep()) entries << kept_entry(select);
        return entries;
    } catch (const SQLite::Exception& error) {
        sql::fail(journal, error);
    }
}
