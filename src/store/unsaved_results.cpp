// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/unsaved_results.h"

#include "store/kept_journal.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

UnsavedResults::UnsavedResults(QString journal) : journal_path(std::move(journal)) {}

std::optional<QString> UnsavedResults::new_journal_problem() {
    if (!problem || problem == told) return std::nullopt;
    told = problem;
    return problem;
}

QList<ScoreRecord> UnsavedResults::in_memory() const {
    QList<ScoreRecord> records;
    for (const KeptResult& kept : memory) {
        if (kept.refused.isEmpty()) records << kept.record;
    }
    return records;
}

void UnsavedResults::keep_memory_on_disk() {
    if (journal_path.isEmpty()) return;
    while (!memory.isEmpty()) {
        try {
            journal_add(journal_path, memory.first().record, memory.first().refused);
        } catch (const JournalUnusable& unusable) {
            journal_fault = QString::fromStdString(unusable.what());
            problem = journal_fault;
            return;
        } catch (const StoreError& failure) {
            journal_fault = QString::fromStdString(failure.what());
            return;
        }
        memory.removeFirst();
    }
    journal_fault.reset();
}

void UnsavedResults::count_on_disk() {
    if (journal_path.isEmpty()) return;
    try {
        const QList<KeptResult> entries = journal_entries(journal_path);
        on_disk = std::count_if(entries.cbegin(), entries.cend(),
                                [](const KeptResult& kept) { return kept.refused.isEmpty(); });
    } catch (const JournalUnusable& unusable) {
        // What it holds is nothing the game can count on.
        on_disk = 0;
        problem = QString::fromStdString(unusable.what());
    } catch (const StoreError&) {  // NOLINT(bugprone-empty-catch)
        // Unreadable now: the counts stay as the last attempt left them.
    }
}

QList<Refusal> UnsavedResults::drain(const GameDatabase& database) {
    GameDatabase::Kept kept;
    try {
        kept = database.store_kept(journal_path, memory);
    } catch (const StoreError&) {
        // The file cannot take them now: they wait, on disk if the journal
        // takes them.
        keep_memory_on_disk();
        count_on_disk();
        throw;
    }
    // Stored ones leave memory; one refused is kept in the journal, where a
    // grown-up can find it, and tried again at the next start.
    memory.removeIf([](const KeptResult& result) { return result.stored; });
    problem = kept.journal_problem;
    keep_memory_on_disk();
    count_on_disk();
    return kept.refusals;
}

QList<Refusal> UnsavedResults::store(const GameDatabase& database, const ScoreRecord& record) {
    keep_memory_on_disk();
    KeptResult latest;
    latest.record = record;
    memory.append(latest);
    return drain(database);
}

QList<Refusal> UnsavedResults::store_waiting(const GameDatabase& database, bool refused_too) {
    const bool journal_there = !journal_path.isEmpty() && something_at(journal_path);
    const bool anything = !empty() || (refused_too && (journal_there || !memory.isEmpty()));
    if (!anything) return {};
    keep_memory_on_disk();
    return drain(database);
}
