// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/unsaved_results.h"

void UnsavedResults::store(const GameDatabase& database, const ScoreRecord& record) {
    records.append(record);
    store_waiting(database);
}

void UnsavedResults::store_waiting(const GameDatabase& database) {
    if (records.isEmpty()) return;
    database.add_results(records);
    records.clear();
}
