// SPDX-License-Identifier: GPL-3.0-or-later
// A result the data file cannot take, through the game's own screens on real
// files: it is kept, stored once on the next chance, and never lost silently.

#include "app/theme.h"
#include "fakes.h"
#include "store/kept_journal.h"
#include "support/full_disk.h"
#include "text/outside_text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>
#include <optional>

#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum class Fault { locked, disk_full };

}  // namespace

class UnsavedResultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameOnFakes> game;
    std::optional<SQLite::Database> locker;

    template <typename T = QWidget>
    T* find(const char* name) {
        flush_deletions();
        return game->window.findChild<T*>(QLatin1String(name));
    }
    void click(const char* name) {
        auto* button = find<QPushButton>(name);
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void register_ali() {
        find<QLineEdit>("entry_name")->setText(QStringLiteral("Ali"));
        find<QLineEdit>("entry_age")->setText(QStringLiteral("9"));
        click("start");
    }
    // From the level menu: `picks` right answers, then a surrender.
    void play(const char* level_button, int picks) {
        click(level_button);
        for (int i = 0; i < picks; ++i) {
            const QString answer = QString::number(game->app->correct_val);
            for (QPushButton* option : game->window.findChildren<QPushButton*>(u"option"_s)) {
                if (option->text() == answer) QTest::mouseClick(option, Qt::LeftButton);
            }
            game->world.scheduler.advance(1000);
        }
        click("surrender");
        QVERIFY(find("results_screen"));
    }
    // Ali's results as the file holds them, oldest first.
    QList<ScoreRecord> results() const {
        QList<ScoreRecord> mine;
        for (const ScoreRecord& row : stored_results(game->database_path())) {
            if (row.name == QLatin1String("Ali")) mine << row;
        }
        return mine;
    }
    QList<Box> errors() const { return game->world.boxes.of_kind(QStringLiteral("error")); }
    // Information boxes that say a score is kept on disk.
    QList<Box> kept_boxes() const {
        QList<Box> kept;
        for (const Box& box : game->world.boxes.of_kind(QStringLiteral("inform"))) {
            if (box.title == kept_title) kept << box;
        }
        return kept;
    }
    // The texts on the leaderboard's best line.
    QStringList best_line() {
        auto* line = find("leaderboard_row");
        return line != nullptr ? spoken_parts(line) : QStringList();
    }
    // A picture of `box` as the real services would show it, to be looked at.
    void save_as_shown(const Box& box, const QString& name) {
        QMessageBox real(box.kind == u"inform"_s ? QMessageBox::Information : QMessageBox::Critical,
                         box.title, box.text, QMessageBox::Ok, &game->window);
        real.show();
        QVERIFY(real.grab().save(screenshot_path(name)));
    }
    void lock(const char* how) {
        locker.emplace(game->database_path().toStdString(), SQLite::OPEN_READWRITE);
        locker->exec(how);
    }
    void unlock() { locker->exec("ROLLBACK"); }
    QString journal() const { return journal_beside(game->database_path()); }
    // The game started again on the same window and folder.
    void restart() {
        game->app.reset();
        game->app = std::make_unique<OrbelleApp>(&game->window, game->world.services());
    }

private slots:
    void initTestCase() {
        theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
    void init() {
        game = std::make_unique<GameOnFakes>();
        game->window.show();
        register_ali();
    }
    void cleanup() {
        locker.reset();
        game.reset();
    }

    // Locked by another program past the busy time, or a full disk, as the
    // quiz ends: the child sees the score and is told it is safe; once the
    // file is free, the next home screen stores it, once.
    void kept_result_is_stored_once_when_the_file_is_free_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("words");
        QTest::newRow("locked") << int(Fault::locked) << "is locked by another program";
        QTest::newRow("disk full") << int(Fault::disk_full) << "is full";
    }
    void kept_result_is_stored_once_when_the_file_is_free() {
        QFETCH(int, fault);
        QFETCH(QString, words);
        if (Fault(fault) == Fault::locked) {
            lock("BEGIN EXCLUSIVE");
        } else {
            QVERIFY(fill_to_the_brim(game->database_path()) > 0);
            game->app->on_connect = no_room_to_grow;
        }

        play("level2_beginner", 1);
        const int score = game->app->score;
        QVERIFY(score > 0);
        QCOMPARE(find<QLabel>("final_score")->text(), QString::number(score));
        // Good news, in an information box.
        QVERIFY(errors().isEmpty());
        QCOMPARE(kept_boxes().size(), 1);
        qsizetype errors_before_free = 0;
        const QString told = kept_boxes().first().text;
        QVERIFY2(told.startsWith(u"Your score is safe!"_s), qPrintable(told));
        QVERIFY2(told.contains(u'"' + game->database_path() + u'"'), qPrintable(told));
        QVERIFY2(told.contains(words), qPrintable(told));
        QVERIFY2(told.contains(u"The game keeps this score in \""_s + journal() + u"\"."_s),
                 qPrintable(told));
        save_as_shown(kept_boxes().first(), QStringLiteral("box_score_kept_%1").arg(fault));

        if (Fault(fault) == Fault::locked) {
            // Still locked: the main menu cannot read the file, says so, and
            // the results screen stays.
            click("main_menu");
            QVERIFY(find("results_screen"));
            QCOMPARE(errors().size(), 1);
            QVERIFY2(errors().last().text.contains(u"1 score waiting to be saved is kept"_s),
                     qPrintable(errors().last().text));
            errors_before_free = 1;
            unlock();
        } else {
            game->app->on_connect = {};
        }
        QVERIFY(results().isEmpty());
        click("main_menu");
        QVERIFY(find("home_screen"));
        QCOMPARE(results().size(), 1);
        QCOMPARE(results().first().score, score);
        QCOMPARE(results().first().status, QStringLiteral("SURRENDER"));
        QVERIFY2(best_line().contains(u"Ali"_s), qPrintable(best_line().join(u'|')));
        QVERIFY(game->app->unsaved.empty());

        click("profile");
        click("back");
        QVERIFY(find("home_screen"));
        game->window.close();
        QCOMPARE(results().size(), 1);
        QCOMPARE(errors().size(), errors_before_free);
    }

    // Another program writing for a long while (readers welcome): the child
    // plays on, and both kept results go in once it is done, in order.
    void two_kept_results_are_stored_once_in_order() {
        lock("BEGIN IMMEDIATE");
        play("level1_beginner", 1);
        click("main_menu");
        QVERIFY(find("home_screen"));
        QCOMPARE(kept_boxes().size(), 1);  // trying again on the way is quiet

        click("profile");
        play("level3_intermediate", 2);
        QCOMPARE(kept_boxes().size(), 2);
        QVERIFY2(kept_boxes().last().text.contains(u"The game keeps these 2 scores"_s),
                 qPrintable(kept_boxes().last().text));
        QVERIFY(results().isEmpty());

        unlock();
        click("main_menu");
        QCOMPARE(results().size(), 2);
        QCOMPARE(results()[0].level, 1);
        QCOMPARE(results()[1].level, 3);
        click("profile");
        click("back");
        QCOMPARE(results().size(), 2);
        QVERIFY(errors().isEmpty());
    }

    // A registration opens the file too, so it stores what waits first.
    void registering_stores_what_waits() {
        lock("BEGIN IMMEDIATE");
        play("level1_advance", 1);
        click("main_menu");
        QVERIFY(find("home_screen"));
        unlock();
        QVERIFY(results().isEmpty());

        find<QLineEdit>("entry_name")->setText(QStringLiteral("Bo"));
        find<QLineEdit>("entry_age")->setText(QStringLiteral("8"));
        click("start");
        QVERIFY(find("level_menu"));
        QCOMPARE(results().size(), 1);
        QVERIFY(game->app->unsaved.empty());
    }

    // Deleted while the game runs: the next step makes the file anew, says
    // so, and the result of the quiz on show is stored in it.
    void deleted_file_is_made_again_and_the_result_stored() {
        click("level4_advance");
        QVERIFY(QFile::remove(game->database_path()));
        click("surrender");

        QVERIFY(find("results_screen"));
        QCOMPARE(results().size(), 1);
        QVERIFY(errors().isEmpty());
        const QList<Box> told = game->world.boxes.of_kind(QStringLiteral("inform"));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().title, QStringLiteral("New data file"));
        QVERIFY2(told.first().text.contains(u"was deleted or emptied while the game ran"_s),
                 qPrintable(told.first().text));

        click("main_menu");
        QVERIFY(find("home_screen"));
        QVERIFY(best_line().contains(u"Ali"_s));
        QVERIFY(find("no_profiles"));  // the player went with the old file
        QCOMPARE(game->world.boxes.of_kind(QStringLiteral("inform")).size(), 1);
        QVERIFY(errors().isEmpty());
    }

    // Closing with a result still waiting makes one last attempt. One that
    // still fails waits on disk, so no box holds the window up, and the next
    // start stores it, once.
    void closing_with_a_kept_result_data() {
        QTest::addColumn<bool>("still_locked");
        QTest::newRow("still locked") << true;
        QTest::newRow("free again") << false;
    }
    void closing_with_a_kept_result() {
        QFETCH(bool, still_locked);
        lock("BEGIN EXCLUSIVE");
        play("level2_advance", 1);
        const int score = game->app->score;
        QCOMPARE(kept_boxes().size(), 1);
        if (!still_locked) unlock();

        game->window.close();
        QVERIFY(!game->window.isVisible());
        QVERIFY(errors().isEmpty());
        if (still_locked) {
            unlock();
            QVERIFY(results().isEmpty());
            restart();
            QVERIFY(errors().isEmpty());
        }
        QCOMPARE(results().size(), 1);
        QCOMPARE(results().first().score, score);
        restart();
        QCOMPARE(results().size(), 1);
    }

    // Where not even the journal can be written, the score waits in memory:
    // the child is not told it is safe, and a window closed before the file
    // is free names it, shortened and isolated like any outside text.
    void a_score_kept_in_memory_only_is_named_when_the_window_closes() {
        const QString name = u"\u202E"_s + u"Zed"_s.repeated(350000);
        GameDatabase(game->database_path()).add_player(name, 9, u"Darjah 3"_s);
        click("back");
        QVERIFY(QDir().mkpath(journal()));  // a folder where the journal goes
        lock("BEGIN EXCLUSIVE");
        QList<QPushButton*> profiles = game->window.findChildren<QPushButton*>(u"profile"_s);
        QVERIFY(profiles.size() == 2);
        QTest::mouseClick(profiles.first()->accessibleName().startsWith(u"Ali"_s)
                              ? profiles.last()
                              : profiles.first(),
                          Qt::LeftButton);
        play("level1_beginner", 0);
        QCOMPARE(errors().size(), 1);
        const QString told = errors().first().text;
        QVERIFY2(told.startsWith(u"Your score is not saved yet."_s), qPrintable(told.left(300)));
        QVERIFY2(!told.contains(u"safe"_s), qPrintable(told.left(300)));
        QVERIFY2(told.contains(u"The game keeps this score only while it is open."_s),
                 qPrintable(told.left(300)));

        game->window.close();
        QCOMPARE(errors().size(), 2);
        const QString closing = errors().last().text;
        QVERIFY2(closing.startsWith(u"Oh no! Your last score could not be saved"_s),
                 qPrintable(closing.left(300)));
        QVERIFY2(closing.contains(for_a_box(name) + u": 0 points, Level 1 Beginner"_s),
                 qPrintable(closing.right(300)));
        QVERIFY2(closing.size() < 2000, qPrintable(QString::number(closing.size())));
        save_as_shown(errors().last(), QStringLiteral("box_closing_unsaved"));
    }

    // One result the file refuses for good (a rule another program added)
    // never keeps the others out: they go in, it is named once and stays
    // kept.
    void a_refused_result_never_keeps_the_others_out() {
        lock("BEGIN IMMEDIATE");
        play("level1_beginner", 0);
        click("main_menu");
        click("profile");
        play("level2_beginner", 0);
        click("main_menu");
        click("profile");
        play("level3_beginner", 0);
        click("main_menu");
        click("profile");
        play("level4_beginner", 0);
        unlock();
        locker->exec(
            "CREATE TRIGGER no_level_two BEFORE INSERT ON scoreboard WHEN NEW.level = 2 "
            "BEGIN SELECT RAISE(ABORT, 'no level 2 here'); END");
        const qsizetype before = errors().size();

        click("main_menu");
        QVERIFY(find("home_screen"));
        QList<int> levels;
        for (const ScoreRecord& row : results()) levels << row.level;
        QCOMPARE(levels, QList<int>({1, 3, 4}));
        QCOMPARE(errors().size(), before + 1);
        const QString told = errors().last().text;
        QVERIFY2(told.contains(u"refused a score for good"_s), qPrintable(told));
        QVERIFY2(told.contains(u"• Ali: 0 points, Level 2 Beginner, SURRENDER"_s),
                 qPrintable(told));
        QVERIFY2(told.contains(u"no level 2 here"_s), qPrintable(told));
        QVERIFY2(!told.contains(u"as soon as"_s), qPrintable(told));
        QVERIFY(game->app->unsaved.empty());

        click("profile");
        play("level1_advance", 0);
        click("main_menu");
        QCOMPARE(results().size(), 4);
        restart();
        QCOMPARE(errors().size(), before + 1);  // named once, not again
        QCOMPARE(journal_entries(journal()).size(), 1);
    }

    // A kept-scores file the game cannot use (here: garbage) is named in a box
    // of its own at start-up, once; the data file is not blamed, and the
    // child's next result goes into the data file as usual.
    void an_unusable_journal_is_named_and_never_blocks_a_result_data() {
        QTest::addColumn<QString>("made");
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("a link to the data file") << "link";
        QTest::newRow("a second name of the data file") << "hard link";
    }
    void an_unusable_journal_is_named_and_never_blocks_a_result() {
        QFETCH(QString, made);
        if (made == u"link"_s) {
            QVERIFY(QFile::link(game->database_path(), journal()));
        } else if (made == u"hard link"_s) {
            QCOMPARE(::link(QFile::encodeName(game->database_path()).constData(),
                            QFile::encodeName(journal()).constData()),
                     0);
        } else {
            QFile file(journal());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, '\x5a'));
        }
        restart();
        QCOMPARE(errors().size(), 1);
        const QString told = errors().first().text;
        QVERIFY2(told.startsWith(u"The game cannot use its file of kept scores \""_s + journal()),
                 qPrintable(told));
        QVERIFY2(!told.contains(u'"' + game->database_path() + u'"'), qPrintable(told));
        save_as_shown(errors().first(), u"box_journal_unusable_"_s + made.replace(u' ', u'_'));

        for (const char* level : {"level1_beginner", "level2_beginner"}) {
            click("profile");
            play(level, 1);
            click("main_menu");
            QVERIFY(find("home_screen"));
        }
        QCOMPARE(results().size(), 2);
        QCOMPARE(errors().size(), 1);
    }

    // A folder or a file the game may not write (made so by a read-only
    // disk: root may write anywhere else) is said at start, over the home
    // screen, and after a quiz the box says what really becomes of the score.
    void a_read_only_folder_or_file_is_told_the_truth_data() {
        QTest::addColumn<bool>("whole_folder");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("read-only file") << false;
    }
    void a_read_only_folder_or_file_is_told_the_truth() {
        QFETCH(bool, whole_folder);
        QTemporaryDir disk;
        const QString folder = whole_folder ? disk.path() : game->directory.path();
        const QByteArray at = QFile::encodeName(whole_folder ? disk.path() : game->database_path());
        if (whole_folder) {
            if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=1m") != 0) {
                QSKIP("this process may not mount a small file system");
            }
            QVERIFY(QFile::copy(game->database_path(), disk.filePath(u"kelvora_data.db"_s)));
            QCOMPARE(::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        } else {
            if (::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr) != 0) {
                QSKIP("this process may not mount");
            }
            QCOMPARE(::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                             nullptr),
                     0);
        }
        const std::unique_ptr<const char, void (*)(const char*)> mounted(
            at.constData(), [](const char* place) { ::umount2(place, MNT_DETACH); });
        QDir::setCurrent(folder);
        game->world.boxes.shown.clear();
        restart();

        QVERIFY(find("home_screen"));
        QCOMPARE(errors().size(), 1);
        const QString at_start = errors().first().text;
        QVERIFY2(at_start.contains(whole_folder ? u"The folder \""_s + folder + u"\" is read-only"_s
                                                : u"data file \""_s + folder +
                                                      u"/kelvora_data.db\" is read-only"_s),
                 qPrintable(at_start));
        QVERIFY2(at_start.contains(u"cannot save new players or scores"_s), qPrintable(at_start));
        save_as_shown(errors().first(),
                      u"box_read_only_start_%1"_s.arg(whole_folder ? u"folder"_s : u"file"_s));

        click("profile");
        play("level1_beginner", 1);
        const QString told = whole_folder ? errors().last().text : kept_boxes().last().text;
        QCOMPARE(errors().size(), whole_folder ? 2 : 1);
        QVERIFY2(!told.contains(u"The next time the game uses the file"_s), qPrintable(told));
        if (whole_folder) {
            QVERIFY2(told.startsWith(u"Your score cannot be saved here"_s), qPrintable(told));
            QVERIFY2(told.contains(u"Note it down:\n• Ali: "_s), qPrintable(told));
        } else {
            QVERIFY2(told.startsWith(u"Your score is safe!"_s), qPrintable(told));
            QVERIFY2(told.contains(u"until a grown-up allows writing there"_s), qPrintable(told));
        }
        save_as_shown(whole_folder ? errors().last() : kept_boxes().last(),
                      u"box_read_only_%1"_s.arg(whole_folder ? u"folder"_s : u"file"_s));

        // A new player cannot be saved either, and the box does not promise
        // the waiting score for when the file is free.
        click("main_menu");
        find<QLineEdit>("entry_name")->setText(QStringLiteral("Bo"));
        find<QLineEdit>("entry_age")->setText(QStringLiteral("8"));
        click("start");
        const QString registering = errors().last().text;
        QVERIFY2(registering.contains(u"waiting to be saved is kept"_s), qPrintable(registering));
        QVERIFY2(registering.contains(u"saved once the game may write to the file."_s),
                 qPrintable(registering));
        QVERIFY2(!registering.contains(u"as soon as the file is free"_s), qPrintable(registering));
        game->app.reset();
        QDir::setCurrent(game->directory.path());
    }

    // The working folder deleted while the game runs: the box names the
    // folder by its full path, and once it is back the next step uses it.
    void working_folder_gone_and_back() {
        const QString folder = game->directory.path();
        click("level1_beginner");
        QVERIFY(QDir(folder).removeRecursively());
        click("surrender");
        QVERIFY(find("results_screen"));
        QCOMPARE(errors().size(), 1);
        const QString told = errors().first().text;
        QVERIFY2(told.contains(QString("The folder \"%1\" that holds the game's data file \"%2\" "
                                       u"no longer exists"_s)
                                   .arg(folder, game->database_path())),
                 qPrintable(told));
        QVERIFY2(told.startsWith(u"Your score is not saved yet."_s), qPrintable(told));

        QVERIFY(QDir().mkpath(folder));
        click("main_menu");
        QVERIFY(find("home_screen"));
        QCOMPARE(results().size(), 1);
        QVERIFY(game->app->unsaved.empty());
    }

    // Values the file holds are carried as stored: a name with a NUL in it is
    // that name, not another child's, and an age stored as a real number or a
    // text goes into the child's results so.
    void stored_values_go_into_results_as_stored_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");  // as SQL
        QTest::addColumn<QString>("age_type");
        QTest::newRow("NUL in the name") << u"Ali"_s + QChar(0) + u"Baba"_s << "9"
                                         << "integer";
        QTest::newRow("huge real age") << "Bo"
                                       << "1e300"
                                       << "real";
        QTest::newRow("text age") << "Cat"
                                  << "'abc'"
                                  << "text";
        QTest::newRow("no age") << "Dan"
                                << "NULL"
                                << "null";
    }
    void stored_values_go_into_results_as_stored() {
        QFETCH(QString, name);
        QFETCH(QString, age);
        QFETCH(QString, age_type);
        {
            SQLite::Database db(game->database_path().toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Statement insert(db, "INSERT INTO players (name, age, grade) VALUES (?, " +
                                             age.toStdString() + ", 'Darjah 3')");
            const QByteArray bytes = name.toUtf8();
            insert.bind(1, std::string(bytes.constData(), size_t(bytes.size())));
            insert.exec();
            // Another child whose name is the same up to the NUL.
            SQLite::Statement other(db,
                                    "INSERT INTO players (name, age, grade) VALUES (?, 1, 'x')");
            other.bind(1, std::string("Ali\0Cat", 7));
            other.exec();
        }
        click("back");
        QPushButton* mine = nullptr;
        for (QPushButton* profile : game->window.findChildren<QPushButton*>(u"profile"_s)) {
            if (profile->accessibleName() == name + u", Darjah 3"_s) mine = profile;
        }
        QVERIFY(mine);
        QTest::mouseClick(mine, Qt::LeftButton);
        QCOMPARE(game->app->user_data->name, name);
        play("level1_beginner", 0);

        SQLite::Database db(game->database_path().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement row(db,
                              "SELECT name, typeof(age), age = (SELECT age FROM players WHERE "
                              "name = scoreboard.name) FROM scoreboard");
        QVERIFY(row.executeStep());
        QCOMPARE(sql::text_of(row.getColumn(0)), name);
        QCOMPARE(sql::text_of(row.getColumn(1)), age_type);
        if (age_type != u"null"_s) QCOMPARE(row.getColumn(2).getInt(), 1);
        QVERIFY(!row.executeStep());
    }
};

QTEST_MAIN(UnsavedResultsTest)
#include "test_unsaved_results.moc"
