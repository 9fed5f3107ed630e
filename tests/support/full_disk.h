// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A disk that is full, as the engine meets it: a connection whose file may not
// grow by a single page answers SQLITE_FULL to a write that needs one.

#include <QString>

#include <string>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

// Keeps the connection `db` from growing its file past the pages it has now.
inline void no_room_to_grow(sqlite3* db) {
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &count, nullptr);
    sqlite3_step(count);
    const int pages = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    const std::string limit = "PRAGMA max_page_count = " + std::to_string(pages);
    sqlite3_exec(db, limit.c_str(), nullptr, nullptr, nullptr);
}

// Fills the scoreboard's last page with the smallest rows there are, so that
// no real result fits in it any more. Answers how many were added.
inline int fill_to_the_brim(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    no_room_to_grow(db.getHandle());
    int added = 0;
    try {
        for (;;) {
            db.exec("INSERT INTO scoreboard (score) VALUES (0)");
            ++added;
        }
    } catch (const SQLite::Exception& full) {
        if (full.getErrorCode() != SQLITE_FULL) throw;
    }
    return added;
}
