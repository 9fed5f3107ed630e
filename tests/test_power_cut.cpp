// SPDX-License-Identifier: GPL-3.0-or-later
// A power cut at every sync of storing, keeping, draining and upgrading: a
// result the child was told is safe is there exactly once afterwards, no
// result is there twice, both files pass the engine's integrity check, and
// after the next start the folder holds the game's two files and nothing else.

#include "records.h"
#include "store/game_database.h"
#include "store/kept_journal.h"
#include "store/unsaved_results.h"
#include "support/power_cut_disk.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Travels through the test table as an int. set_up() prepares the files each step starts from, and
// run() carries the step out in a forked process where the disk can be cut.
enum class Step { store, keep, keep_into_first_version, drain, upgrade };

// Spelled out as SQL instead of made through journal_add(), so the starting layout stays the same
// whatever journal_add() creates.
const char* const first_version_journal =
    "CREATE TABLE kept (id INTEGER PRIMARY KEY, name, age, score, level, difficulty, time_stamp, "
    "date_stamp, status, refused)";

// Leaves `refused` out, so it is NULL. Only the name varies, since the checks tell results apart
// by name alone.
void add_to_first_version_journal(SQLite::Database& journal, const QString& name) {
    SQLite::Statement insert(journal,
                             "INSERT INTO kept (name, age, score, level, difficulty, time_stamp, "
                             "date_stamp, status) VALUES (?, 9, 5, 2, 'advance', '09:05', "
                             "'05 Mar 2026', 'FINISHED')");
    insert.bind(1, name.toStdString());
    insert.exec();
}

// The files of one run, and the results already safe before it.
struct Scene {
    QString data;
    QString journal;
    // Names that must each be found exactly once after any cut, whether or not the step got
    // anywhere.
    QStringList safe_before;
};

// Runs in the parent before the fork and before the cut disk is installed, so nothing written here
// can be lost. Its connections are local and close on return, which matters because an SQLite
// connection must not be carried across a fork. Each name is used once, as the final checks count
// by name.
Scene set_up(const QString& folder, Step step) {
    Scene scene{folder + u"/kelvora_data.db"_s, journal_beside(folder + u"/kelvora_data.db"_s), {}};
    // Builds an older scoreboard by hand, without age, level and difficulty, and returns early:
    // init_database() is the very step under test here, so it must not have run already.
    if (step == Step::upgrade) {
        SQLite::Database db(scene.data.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE scoreboard (id INTEGER PRIMARY KEY, name TEXT, score INTEGER, "
            "time_stamp TEXT, date_stamp TEXT, status TEXT)");
        for (const char* name : {"Old1", "Old2", "Old3"}) {
            db.exec(std::string("INSERT INTO scoreboard (name, score, time_stamp, date_stamp, "
                                "status) VALUES ('") +
                    name + "', 7, '10:00', '01 Jan 2024', 'FINISHED')");
        }
        scene.safe_before = QStringList{u"Old1"_s, u"Old2"_s, u"Old3"_s};
        return scene;
    }
    const GameDatabase database(scene.data);
    database.init_database();
    database.add_result(a_result(u"Before"_s, 1));
    scene.safe_before << u"Before"_s;
    // The journal already holds a result, so adding "New" to it must not cost "Earlier".
    if (step == Step::keep) {
        journal_add(scene.journal, a_result(u"Earlier"_s, 3));
        scene.safe_before << u"Earlier"_s;
    } else if (step == Step::keep_into_first_version) {
        SQLite::Database journal(scene.journal.toStdString(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        journal.exec(first_version_journal);
        add_to_first_version_journal(journal, u"Earlier"_s);
        scene.safe_before << u"Earlier"_s;
    } else if (step == Step::drain) {
        for (const QString& name : {u"K1"_s, u"K2"_s, u"K3"_s}) {
            journal_add(scene.journal, a_result(name, 5));
            scene.safe_before << name;
        }
    }
    return scene;
}

// The data file refuses every write, as one locked by another program would,
// without the wait.
void refuse_writes(sqlite3* db) {
    // query_only belongs to this connection and leaves the file unchanged, so the next start can
    // write to the same file normally.
    sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
}

// In the child: the step, telling `told` each result the game would now call
// safe, then the line "end" once it returned.
void run(const Scene& scene, Step step, int told) {
    // Writes straight to the pipe with no buffer of its own, so a line already told reaches the
    // parent even if the process ends abruptly at the next sync.
    auto tell = [told](const QString& line) {
        const QByteArray bytes = (line + u'\n').toUtf8();
        [[maybe_unused]] const auto wrote = ::write(told, bytes.constData(), bytes.size());
    };
    UnsavedResults unsaved(scene.journal);
    try {
        switch (step) {
            case Step::store:
                // A store that throws skips the tell, so "New" counts as safe only after store()
                // has returned.
                unsaved.store(GameDatabase(scene.data), a_result(u"New"_s, 9));
                tell(u"New"_s);
                break;
            case Step::keep:
            case Step::keep_into_first_version:
                try {
                    // The data file refuses the write, so store() is expected to throw even when
                    // the result was kept. What decides whether "New" is told is in_memory():
                    // empty means it went to the journal.
                    unsaved.store(GameDatabase(scene.data, {refuse_writes, {}}),
                                  a_result(u"New"_s, 9));
                } catch (const StoreError&) {
                    // "Your score is safe!" only when it is not in memory.
                    if (unsaved.in_memory().isEmpty()) tell(u"New"_s);
                }
                break;
            case Step::drain:
                // Nothing is told, because K1 to K3 are already in safe_before. The risk here is a
                // result left in both files, or in neither, halfway through the move.
                unsaved.store_waiting(GameDatabase(scene.data), true);
                break;
            case Step::upgrade:
                GameDatabase(scene.data).init_database();
                break;
        }
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch)
        // A step the cut disk failed: what the files hold is judged after.
    }
    tell(u"end"_s);
}

// Reads until end of file, which comes only once every write end is closed, so the parent must
// close its own first. Lines are split after all bytes are joined, so one may straddle two reads:
// "New\nend\n" gives "New" and "end".
QStringList read_all(int descriptor) {
    QByteArray bytes;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
    return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
}

// The engine's check of `file`.
QString integrity(const QString& file) {
    // Opened for writing because a read-only connection cannot roll back a journal left by an
    // interrupted change. Without OPEN_CREATE, a missing file throws instead of passing as a new,
    // empty one.
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement check(db, "PRAGMA integrity_check");
    QStringList lines;
    while (check.executeStep()) lines << QString::fromUtf8(check.getColumn(0).getText());
    return lines.join(u"; "_s);
}

// Keeps duplicates, so a result stored twice is listed twice and fails the count.
QStringList names_stored(const QString& file) {
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement select(db, "SELECT name FROM scoreboard ORDER BY id");
    QStringList names;
    while (select.executeStep()) names << QString::fromUtf8(select.getColumn(0).getText());
    return names;
}

}  // namespace

class PowerCutTest : public QObject {
    Q_OBJECT

private slots:
    void every_result_told_safe_survives_a_cut_at_any_sync_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("torn");
        const std::pair<const char*, Step> steps[] = {
            {"store", Step::store},
            {"keep", Step::keep},
            {"keep into a first-version journal", Step::keep_into_first_version},
            {"drain", Step::drain},
            {"upgrade", Step::upgrade}};
        for (const auto& [name, step] : steps) {
            QTest::addRow("%s, unsynced writes lost", name) << int(step) << false;
            QTest::addRow("%s, last write torn", name) << int(step) << true;
        }
    }
    // Repeats the step from a fresh folder, cutting one sync later each time, until it reports
    // "end". A step with 6 syncs is cut at 1 to 6; at 7 it finishes and is cut just afterwards,
    // leaving `cuts` at 6.
    void every_result_told_safe_survives_a_cut_at_any_sync() {
        QFETCH(int, step);
        QFETCH(bool, torn);
        int cuts = 0;
        for (int at = 1;; ++at) {
            // The loop has no other bound, so this stops a step that keeps syncing or never
            // reports "end".
            QVERIFY2(at < 200, "the step never ended");
            QTemporaryDir folder;
            const Scene scene = set_up(folder.path(), Step(step));

            int pipe_ends[2];
            QCOMPARE(::pipe(pipe_ends), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(pipe_ends[0]);
                // Installed after the fork, so only this process loses writes; the parent's
                // recovery and checks use the real disk.
                power_cut::install(folder.path(), at, torn);
                run(scene, Step(step), pipe_ends[1]);
                // Also keeps the forked process from running on into the parent's checks below.
                power_cut::cut();  // right after the child was told
            }
            ::close(pipe_ends[1]);
            // Read to the end before waitpid(), so the other process can never be stuck on a full
            // pipe while the parent waits for it.
            const QStringList told = read_all(pipe_ends[0]);
            ::close(pipe_ends[0]);
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            // A crash or an ordinary exit fails here, so the files are judged only after a real
            // cut.
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == power_cut::cut_status);
            const bool ended = told.contains(u"end"_s);

            const QString where =
                u"power cut at sync %1%2"_s.arg(at).arg(ended ? u" (after the step)"_s : QString());
            // The next start, with the results waiting drained: nothing of
            // the engine's is left beside the game's two files but a rollback
            // journal whose header never reached the disk, which the engine
            // takes for none and reuses at the next change.
            try {
                const GameDatabase next(scene.data);
                next.init_database();
                UnsavedResults(scene.journal).store_waiting(next, true);
            } catch (const StoreError& error) {
                QFAIL(qPrintable(where + u": "_s + QString::fromStdString(error.what())));
            }
            const QStringList ours{QFileInfo(scene.data).fileName(),
                                   QFileInfo(scene.journal).fileName()};
            // Done before the checks below open the files again, as opening them could tidy away
            // what was left behind.
            for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
                QFile file(folder.filePath(name));
                // An empty -journal file reads no byte, so it does not match the single zero and
                // is reported as left behind.
                const bool not_hot = name.endsWith(u"-journal"_s) &&
                                     file.open(QIODevice::ReadOnly) &&
                                     file.read(1) == QByteArray(1, '\0');
                QVERIFY2(ours.contains(name) || not_hot,
                         qPrintable(where + u": left behind: "_s + name));
            }
            QCOMPARE(integrity(scene.data), u"ok"_s);
            // The journal may not exist, for example when the upgrade had nothing to keep.
            if (QFileInfo::exists(scene.journal)) QCOMPARE(integrity(scene.journal), u"ok"_s);
            // Data file and journal are counted together: a result may rest in either, but not in
            // both.
            QStringList everywhere = names_stored(scene.data);
            QList<KeptResult> kept;
            try {
                kept = journal_entries(scene.journal);
            } catch (const StoreError& error) {
                QFAIL(qPrintable(where + u": "_s + QString::fromStdString(error.what())));
            }
            for (const KeptResult& entry : kept) everywhere << entry.record.name;

            QStringList safe = scene.safe_before;
            for (const QString& line : told) {
                if (line != u"end"_s) safe << line;
            }
            for (const QString& name : safe) {
                QVERIFY2(everywhere.count(name) == 1,
                         qPrintable(where + u": "_s + everywhere.join(u',')));
            }
            // Covers names that were not told as well. If the cut came before "New" was told, it
            // may be absent or there once, but not twice.
            for (const QString& name : everywhere) {
                QVERIFY2(everywhere.count(name) == 1,
                         qPrintable(where + u": "_s + everywhere.join(u',')));
            }
            // Leaves before the count goes up, so the cut after the finished step is not counted
            // as a sync.
            if (ended) break;
            ++cuts;
        }
        // With no cut at a sync the checks above would have proved nothing about one, so such a
        // run fails.
        QVERIFY(cuts > 0);
        qInfo("cut at each of %d syncs, then once after the step", cuts);
    }
};

QTEST_GUILESS_MAIN(PowerCutTest)
#include "test_power_cut.moc"
