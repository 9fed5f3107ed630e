// SPDX-License-Identifier: GPL-3.0-or-later
// The grown-ups' program through its real paths: data files made here (by the
// game's own store, and by hand for what the game would never write), read by
// the window, shown in its tables and chart, exported and read back.

#include "app/theme.h"
#include "progress/csv_export.h"
#include "progress/progress_window.h"
#include "quiz/difficulty.h"
#include "store/game_database.h"
#include "store/result_reader.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMap>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// One stored row, each value in the kind it is stored as (no value: a null
// QVariant). Texts are bound by their bytes, NULs included.
struct Row {
    QVariant name, age, score, level, difficulty, date_stamp, time_stamp, status;
};

Row played(const QString& name, QVariant score, int level, const QString& difficulty,
           const QString& date, const QString& status = QStringLiteral("FINISHED")) {
    return {name, 9, std::move(score), level, difficulty, date, QStringLiteral("16:30"), status};
}

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

Db open_db(const QString& path) {
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    if (sqlite3_open(file.constData(), &raw) != SQLITE_OK) qFatal("cannot open fixture");
    return Db(raw);
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        qFatal("fixture statement failed: %s", sqlite3_errmsg(db));
    }
}

void bind(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (!value.isValid()) {
        sqlite3_bind_null(statement, index);
    } else if (value.typeId() == QMetaType::Int) {
        sqlite3_bind_int64(statement, index, value.toInt());
    } else if (value.typeId() == QMetaType::Double) {
        sqlite3_bind_double(statement, index, value.toDouble());
    } else {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
}

// A data file as the game makes it (its own store prepares it), holding `rows`.
QString game_file(const QString& path, const QList<Row>& rows) {
    GameDatabase(path).init_database();
    Db db = open_db(path);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db.get(),
                       "INSERT INTO scoreboard (name, age, score, level, difficulty, date_stamp, "
                       "time_stamp, status) VALUES (?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    for (const Row& row : rows) {
        sqlite3_reset(insert);
        const QVariant values[] = {row.name,       row.age,        row.score,      row.level,
                                   row.difficulty, row.date_stamp, row.time_stamp, row.status};
        for (int i = 0; i < 8; ++i) bind(insert, i + 1, values[i]);
        if (sqlite3_step(insert) != SQLITE_DONE) qFatal("fixture insert failed");
    }
    sqlite3_finalize(insert);
    return path;
}

QString bytes_file(const QString& path, const QByteArray& contents) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        qFatal("cannot write fixture");
    }
    return path;
}

// RFC 4180 as a spreadsheet reads it: quoted fields may hold commas, quotes
// (doubled) and line breaks; records end with CRLF.
QList<QStringList> parse_csv(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                   text.at(i + 1) == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty()) records << (record << field);
    return records;
}

// Every cell of a view's rows as shown, in the view's order.
QList<QStringList> shown(const QAbstractItemModel* model) {
    QList<QStringList> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        rows << cells;
    }
    return rows;
}

QStringList names_in(const QAbstractItemModel* model) {
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, 0).data().toString();
    }
    return names;
}

}  // namespace

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void figures_per_child_worked_out_by_hand();
    void a_bad_file_is_named_and_the_others_open();
    void a_locked_file_is_read_once_free();
    void a_half_saved_file_is_not_rolled_back();
    void odd_stored_values_are_shown_as_stored();
    void results_group_by_level_as_shown();
    void an_older_layout_is_read_and_left_alone();
    void search_and_sort_the_children();
    void export_reads_back_as_the_stored_rows();
    void export_failure_names_the_file();
    void a_long_line_is_thinned_to_its_peaks();
    void screenshots();

private:
    QString at(const QString& name) const { return dir->filePath(name); }
    // Opens `paths` in a new window and waits until every file is settled.
    std::unique_ptr<ProgressWindow> window_on(const QStringList& paths);

    std::unique_ptr<QTemporaryDir> dir;
    QMap<QString, QByteArray> before;  // every fixture file's hash, before the program ran
    void remember_files();
};

void TestProgress::initTestCase() {
    theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

void TestProgress::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    before.clear();
}

void TestProgress::remember_files() {
    for (const QFileInfo& file : QDir(dir->path()).entryInfoList(QDir::Files)) {
        QFile in(file.filePath());
        QVERIFY(in.open(QIODevice::ReadOnly));
        before.insert(file.fileName(),
                      QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256));
    }
}

// Whatever a test did, the program must have left every file as it found it:
// the same bytes, and no journal or other file beside them.
void TestProgress::cleanup() {
    QMap<QString, QByteArray> after;
    for (const QFileInfo& file : QDir(dir->path()).entryInfoList(QDir::Files)) {
        if (file.suffix() == QLatin1String("csv")) continue;  // exports are ours
        QFile in(file.filePath());
        QVERIFY(in.open(QIODevice::ReadOnly));
        after.insert(file.fileName(),
                     QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256));
    }
    QCOMPARE(after, before);
}

std::unique_ptr<ProgressWindow> TestProgress::window_on(const QStringList& paths) {
    remember_files();
    auto window = std::make_unique<ProgressWindow>();
    window->open_files(paths);
    window->show();
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!window->loading(), 10000);
    }();
    return window;
}

// Ali plays level 2 "intermediate" in two files whose rows are not in time
// order across files (the later dates are in the first file), so "the last
// five" must go by date: 20, 30, 40, 50, 60 average 40, where file order
// would give 50, 60, 10, 20, 30 (34).
void TestProgress::figures_per_child_worked_out_by_hand() {
    const QString inter = QStringLiteral("intermediate");
    const QString first =
        game_file(at(QStringLiteral("pc1.db")),
                  {played(QStringLiteral("Ali"), 40, 2, inter, QStringLiteral("04 Mar 2025")),
                   played(QStringLiteral("Ali"), 50, 2, inter, QStringLiteral("05 Mar 2025")),
                   played(QStringLiteral("Ali"), 60, 2, inter, QStringLiteral("06 Mar 2025")),
                   played(QStringLiteral("Ali"), 7, 1, QStringLiteral("beginner"),
                          QStringLiteral("02 Jan 2025"), QStringLiteral("SURRENDER"))});
    const QString second =
        game_file(at(QStringLiteral("pc2.db")),
                  {played(QStringLiteral("Ali"), 10, 2, inter, QStringLiteral("01 Mar 2025")),
                   played(QStringLiteral("Ali"), 20, 2, inter, QStringLiteral("02 Mar 2025")),
                   played(QStringLiteral("Ali"), 30, 2, inter, QStringLiteral("03 Mar 2025"),
                          QStringLiteral("SURRENDER")),
                   played(QStringLiteral("Bea"), 300, 4, QStringLiteral("advance"),
                          QStringLiteral("10 Mar 2025"))});
    auto window = window_on({first, second});
    window->open_files(
        {first,
         QStringLiteral("%1/../%2/pc2.db").arg(dir->path(), QFileInfo(dir->path()).fileName())});
    // Each file is read once, however it is named: reading is done off the
    // window's thread, so a second reading would only show once it settled.
    QTRY_VERIFY_WITH_TIMEOUT(!window->loading(), 10000);
    QCOMPARE(window->class_results().results().size(), 8);
    QCOMPARE(window->findChild<QTableView*>(QStringLiteral("files"))->model()->rowCount(), 2);

    auto* children = window->findChild<QTableView*>(QStringLiteral("children"));
    QCOMPARE(shown(children->model()),
             (QList<QStringList>{
                 {QStringLiteral("Ali"), QStringLiteral("7"), QStringLiteral("06 Mar 2025")},
                 {QStringLiteral("Bea"), QStringLiteral("1"), QStringLiteral("10 Mar 2025")}}));

    window->choose_child(QStringLiteral("Ali"));
    auto* figures = window->findChild<QTableView*>(QStringLiteral("figures"));
    QCOMPARE(shown(figures->model()),
             (QList<QStringList>{
                 {QStringLiteral("1"), QStringLiteral("Beginner"), QStringLiteral("1"),
                  QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("1")},
                 {QStringLiteral("2"), QStringLiteral("Intermediate"), QStringLiteral("6"),
                  QStringLiteral("60"), QStringLiteral("40"), QStringLiteral("1")}}));
    QCOMPARE(figures->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(),
             QColor(QStringLiteral("#FF9800")));
    QCOMPARE(figures->model()->headerData(4, Qt::Horizontal).toString(),
             QStringLiteral("Average of last five"));

    // Each result keeps the file it came from.
    int from_second = 0;
    for (const StoredResult& result : window->class_results().results()) {
        if (result.file == 1) ++from_second;
    }
    QCOMPARE(from_second, 4);

    // One line per level and difficulty, in the difficulty's colour, in date order.
    QChart* chart = window->findChild<QChartView*>(QStringLiteral("chart"))->chart();
    QCOMPARE(chart->series().size(), 2);
    auto* line = qobject_cast<QLineSeries*>(chart->series().at(1));
    QCOMPARE(line->name(), QStringLiteral("Level 2 · Intermediate"));
    // Level 1 in its difficulty's own colour; higher levels in a lighter
    // shade of the same hue, so two levels at one difficulty stay apart.
    const QColor level_one = qobject_cast<QLineSeries*>(chart->series().at(0))->pen().color();
    QCOMPARE(level_one.rgb(), QColor(difficulty_colour(QStringLiteral("beginner"))).rgb());
    QCOMPARE(line->pen().color().hue(), QColor(QStringLiteral("#FF9800")).hue());
    QVERIFY(line->pen().color().lightness() > QColor(QStringLiteral("#FF9800")).lightness());
    QList<qreal> scores;
    for (const QPointF& point : line->points()) scores << point.y();
    QCOMPARE(scores, (QList<qreal>{10, 20, 30, 40, 50, 60}));
    QCOMPARE(chart->axes(Qt::Vertical).first()->titleText(), QStringLiteral("Score"));

    // The class view: each child's best per level.
    auto* class_view = window->findChild<QTableView*>(QStringLiteral("class"));
    QCOMPARE(
        shown(class_view->model()),
        (QList<QStringList>{{QStringLiteral("Ali"), QStringLiteral("7"), QStringLiteral("7"),
                             QStringLiteral("60"), QStringLiteral("-"), QStringLiteral("-")},
                            {QStringLiteral("Bea"), QStringLiteral("1"), QStringLiteral("-"),
                             QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("300")}}));
}

void TestProgress::a_bad_file_is_named_and_the_others_open() {
    const QString good = game_file(at(QStringLiteral("good.db")),
                                   {played(QStringLiteral("Ali"), 40, 2, QStringLiteral("advance"),
                                           QStringLiteral("04 Mar 2025"))});
    QByteArray damaged("SQLite format 3");
    damaged.append('\0');
    damaged.append(QByteArray(4080, '\x5a'));
    const QString broken = bytes_file(at(QStringLiteral("damaged.db")), damaged);
    const QString text = bytes_file(at(QStringLiteral("notes.db")), "shopping: milk, eggs\n");
    const QString foreign = at(QStringLiteral("foreign.db"));
    exec(open_db(foreign).get(), "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
    const QString missing = at(QStringLiteral("missing.db"));

    auto window = window_on({broken, good, text, foreign, missing});
    QCOMPARE(names_in(window->findChild<QTableView*>(QStringLiteral("children"))->model()),
             QStringList{QStringLiteral("Ali")});

    const QList<QStringList> files =
        shown(window->findChild<QTableView*>(QStringLiteral("files"))->model());
    QCOMPARE(files.size(), 5);
    const QStringList expected{
        QStringLiteral("The file \"%1\" is not a data file of the game, or it is damaged.")
            .arg(broken),
        QStringLiteral("1 result"),
        QStringLiteral("The file \"%1\" is not a data file of the game, or it is damaged.")
            .arg(text),
        QStringLiteral("The file \"%1\" is a database, but not a data file of the game")
            .arg(foreign),
        QStringLiteral("There is no file \"%1\".").arg(missing),
    };
    for (int i = 0; i < files.size(); ++i) {
        QVERIFY2(files.at(i).at(1).startsWith(expected.at(i)), qPrintable(files.at(i).at(1)));
    }
    QVERIFY(!QFile::exists(missing));
}

void TestProgress::a_locked_file_is_read_once_free() {
    const QString locked =
        game_file(at(QStringLiteral("locked.db")),
                  {played(QStringLiteral("Cai"), 12, 1, QStringLiteral("beginner"),
                          QStringLiteral("04 Mar 2025"))});
    Db game = open_db(locked);
    exec(game.get(), "BEGIN EXCLUSIVE");

    // The reader says the file is busy rather than failing on the lock.
    QCOMPARE(read_results(locked).outcome, FileReading::Outcome::busy);

    remember_files();
    ProgressWindow window;
    window.open_files({locked});
    window.show();
    auto* files = window.findChild<QTableView*>(QStringLiteral("files"))->model();
    QTRY_VERIFY(files->index(0, 1).data().toString().startsWith(QStringLiteral("Busy.")));
    // The window answers input meanwhile.
    auto* search = window.findChild<QLineEdit*>(QStringLiteral("search"));
    QTest::keyClicks(search, QStringLiteral("ca"));
    QCOMPARE(search->text(), QStringLiteral("ca"));
    QVERIFY(window.loading());

    exec(game.get(), "ROLLBACK");
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 5000);
    QCOMPARE(files->index(0, 1).data().toString(), QStringLiteral("1 result"));
    QCOMPARE(names_in(window.findChild<QTableView*>(QStringLiteral("children"))->model()),
             QStringList{QStringLiteral("Cai")});
}

// A copy taken while the game was saving holds a journal that the engine
// would play back on a writable open, changing the file and deleting the
// journal; read-only, the pair stays as it was and the person is told.
void TestProgress::a_half_saved_file_is_not_rolled_back() {
    const QString live = game_file(at(QStringLiteral("live.db")),
                                   {played(QStringLiteral("Dev"), 12, 1, QStringLiteral("beginner"),
                                           QStringLiteral("04 Mar 2025"))});
    const QString copy = at(QStringLiteral("copy.db"));
    {
        Db game = open_db(live);
        exec(game.get(),
             // Without syncs the journal's header is final from the first write,
             // as it is after any sync of a real save.
             "PRAGMA synchronous = OFF; PRAGMA cache_size = 1;"
             "BEGIN; INSERT INTO scoreboard (name, score) VALUES ('Dev', 99);"
             "UPDATE scoreboard SET score = 1;");
        QVERIFY(QFile::copy(live, copy));
        QVERIFY(QFile::copy(live + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
        exec(game.get(), "ROLLBACK");
    }
    QFile::remove(live);

    auto window = window_on({copy});
    const QString state = window->findChild<QTableView*>(QStringLiteral("files"))
                              ->model()
                              ->index(0, 1)
                              .data()
                              .toString();
    QVERIFY2(state.startsWith(QStringLiteral("The file \"%1\" was left half-saved").arg(copy)),
             qPrintable(state));
    // cleanup() finds both files with the bytes they had.
}

// What the game would never write: a text as score, an unknown difficulty,
// a date in another form, a level past 4, a NUL and markup in names, a REAL.
void TestProgress::odd_stored_values_are_shown_as_stored() {
    const QString with_nul = QStringLiteral("Ann") + QChar(0) + QStringLiteral("a");
    const QString markup = QStringLiteral("<b>Bold</b>");
    const QString file = game_file(
        at(QStringLiteral("odd.db")),
        {played(with_nul, 10, 1, QStringLiteral("beginner"), QStringLiteral("01 Mar 2025")),
         played(with_nul, QStringLiteral("lots"), 1, QStringLiteral("beginner"),
                QStringLiteral("02 Mar 2025")),
         played(with_nul, 30, 1, QStringLiteral("expert"), QStringLiteral("03 Mar 2025")),
         played(with_nul, 40, 1, QStringLiteral("beginner"), QStringLiteral("2025-03-04")),
         played(with_nul, 50, 9, QStringLiteral("beginner"), QStringLiteral("05 Mar 2025")),
         played(with_nul, 12.5, 1, QStringLiteral("beginner"), QStringLiteral("31 Feb 2025")),
         played(markup, 5, 3, QStringLiteral("advance"), QStringLiteral("05 Mar 2025")), Row{}});
    auto window = window_on({file});

    auto* children = window->findChild<QTableView*>(QStringLiteral("children"))->model();
    QCOMPARE(names_in(children), (QStringList{QString(), markup, with_nul}));

    // Stored names are data, never markup: neither in the child's title nor in
    // a cell's tool tip may "<b>" turn into bold.
    window->choose_child(markup);
    auto* title = window->findChild<QLabel*>(QStringLiteral("child_title"));
    QCOMPARE(title->text(), markup);
    QVERIFY(title->sizeHint().width() >= title->fontMetrics().horizontalAdvance(markup));
    const QString tip = children->index(1, 0).data(Qt::ToolTipRole).toString();
    QTextDocument tip_shown;
    if (Qt::mightBeRichText(tip)) {
        tip_shown.setHtml(tip);
    } else {
        tip_shown.setPlainText(tip);
    }
    QCOMPARE(tip_shown.toPlainText(), markup);

    window->choose_child(with_nul);
    QCOMPARE(
        shown(window->findChild<QTableView*>(QStringLiteral("figures"))->model()),
        (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Beginner"), QStringLiteral("4"),
                             QStringLiteral("40"), QStringLiteral("20.8"), QStringLiteral("0")},
                            {QStringLiteral("1"), QStringLiteral("expert"), QStringLiteral("1"),
                             QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("0")},
                            {QStringLiteral("9"), QStringLiteral("Beginner"), QStringLiteral("1"),
                             QStringLiteral("50"), QStringLiteral("50"), QStringLiteral("0")}}));

    // Only the row the game could have written is drawn: the others have a
    // text score, an unknown difficulty, an unreadable date or level 9.
    QChart* chart = window->findChild<QChartView*>(QStringLiteral("chart"))->chart();
    QCOMPARE(chart->series().size(), 1);
    QCOMPARE(qobject_cast<QLineSeries*>(chart->series().first())->count(), 1);

    // A row with no values at all is a child without a name, shown as "-".
    window->choose_child(QString());
    QCOMPARE(shown(window->findChild<QTableView*>(QStringLiteral("figures"))->model()),
             (QList<QStringList>{{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("1"),
                                  QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("0")}}));
    QVERIFY(chart->series().isEmpty());
}

// A level stored as 2 and one stored as 2.0 show alike and are one group; a
// level stored as the text "2" is another. A surrender counts in any case.
void TestProgress::results_group_by_level_as_shown() {
    // Columns without a declared kind keep each value in the kind it came in.
    const QString file = at(QStringLiteral("levels.db"));
    {
        Db db = open_db(file);
        exec(db.get(),
             "CREATE TABLE scoreboard (name, score, level, difficulty, date_stamp, status);"
             "INSERT INTO scoreboard VALUES "
             "('Cai', 10, 2, 'beginner', '01 Mar 2025', 'FINISHED'),"
             "('Cai', 20, 2.0, 'beginner', '02 Mar 2025', 'surrender'),"
             "('Cai', 30, '2', 'beginner', '03 Mar 2025', 'FINISHED'),"
             "('Cai', 40, 2, 'beginner', '04 Mar 2025', 'FINISHED')");
    }
    auto window = window_on({file});
    window->choose_child(QStringLiteral("Cai"));
    QCOMPARE(
        shown(window->findChild<QTableView*>(QStringLiteral("figures"))->model()),
        (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("Beginner"), QStringLiteral("3"),
                             QStringLiteral("40"), QStringLiteral("23.3"), QStringLiteral("1")},
                            {QStringLiteral("2"), QStringLiteral("Beginner"), QStringLiteral("1"),
                             QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("0")}}));
}

void TestProgress::an_older_layout_is_read_and_left_alone() {
    const QString old = at(QStringLiteral("old.db"));
    {
        Db db = open_db(old);
        exec(db.get(),
             "CREATE TABLE scoreboard (id INTEGER PRIMARY KEY, name TEXT, score INTEGER, "
             "time_stamp TEXT, date_stamp TEXT, status TEXT);"
             "INSERT INTO scoreboard (name, score, time_stamp, date_stamp, status) VALUES "
             "('Dara', 77, '08:00', '01 Feb 2024', 'FINISHED')");
    }
    auto window = window_on({old});
    const QList<StoredResult>& results = window->class_results().results();
    QCOMPARE(results.size(), 1);
    QCOMPARE(std::get<QString>(results.first().name), QStringLiteral("Dara"));
    QCOMPARE(std::get<qint64>(results.first().score), 77);
    QVERIFY(std::holds_alternative<std::monostate>(results.first().level));
    QVERIFY(std::holds_alternative<std::monostate>(results.first().difficulty));

    // Another program may keep its texts in UTF-16: they read as the same
    // names, NUL and emoji included.
    const QString wide = at(QStringLiteral("wide.db"));
    const QString name = QStringLiteral("Dara 🦊") + QChar(0) + QStringLiteral("王");
    {
        Db db = open_db(wide);
        exec(db.get(),
             "PRAGMA encoding = 'UTF-16le';"
             "CREATE TABLE scoreboard (name TEXT, score INTEGER, date_stamp TEXT)");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db.get(), "INSERT INTO scoreboard VALUES (?, 5, '01 Feb 2024')", -1,
                           &insert, nullptr);
        bind(insert, 1, name);
        QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    auto wide_window = window_on({wide});
    const QList<StoredResult>& wide_results = wide_window->class_results().results();
    QCOMPARE(wide_results.size(), 1);
    QCOMPARE(std::get<QString>(wide_results.first().name), name);
    QCOMPARE(std::get<QString>(wide_results.first().date_stamp), QStringLiteral("01 Feb 2024"));
    // cleanup() checks neither file was upgraded (same bytes).
}

void TestProgress::search_and_sort_the_children() {
    QList<Row> rows;
    const QStringList names{QStringLiteral("zoe"), QStringLiteral("Alan"), QStringLiteral("Sally"),
                            QStringLiteral("Ben")};
    const int quizzes[] = {9, 10, 2, 1};
    for (int i = 0; i < names.size(); ++i) {
        for (int q = 0; q < quizzes[i]; ++q) {
            rows << played(names.at(i), q, 1, QStringLiteral("beginner"),
                           QStringLiteral("0%1 Apr 2025").arg(1 + i));
        }
    }
    auto window = window_on({game_file(at(QStringLiteral("class.db")), rows)});
    auto* view = window->findChild<QTableView*>(QStringLiteral("children"));

    // Names without regard to case; quizzes as numbers (10 above 9).
    QCOMPARE(names_in(view->model()),
             (QStringList{QStringLiteral("Alan"), QStringLiteral("Ben"), QStringLiteral("Sally"),
                          QStringLiteral("zoe")}));
    view->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    QCOMPARE(names_in(view->model()),
             (QStringList{QStringLiteral("Alan"), QStringLiteral("zoe"), QStringLiteral("Sally"),
                          QStringLiteral("Ben")}));
    view->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
    QCOMPARE(names_in(view->model()), (QStringList{QStringLiteral("Ben"), QStringLiteral("Sally"),
                                                   QStringLiteral("Alan"), QStringLiteral("zoe")}));

    QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("search")), QStringLiteral("AL"));
    QCOMPARE(names_in(view->model()),
             (QStringList{QStringLiteral("Sally"), QStringLiteral("Alan")}));
    QCOMPARE(window->findChild<QTableView*>(QStringLiteral("class"))->model()->rowCount(), 2);
}

void TestProgress::export_reads_back_as_the_stored_rows() {
    // Each stored name and the name the CSV file must read back.
    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("Lee, Ann"), QStringLiteral("Lee, Ann")},
        {QStringLiteral("Say \"hi\""), QStringLiteral("Say \"hi\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("two\nlines")},
        {QStringLiteral("Mia 🦊"), QStringLiteral("Mia 🦊")},
        {QStringLiteral("王小明"), QStringLiteral("王小明")},
        {QStringLiteral("=SUM(1+1)"), QStringLiteral("'=SUM(1+1)")},
        {QStringLiteral("+44"), QStringLiteral("'+44")},
        {QStringLiteral("-x"), QStringLiteral("'-x")},
        {QStringLiteral("@cmd"), QStringLiteral("'@cmd")},
        {QStringLiteral("\tTab"), QStringLiteral("'\tTab")},
        {QStringLiteral("\rCR"), QStringLiteral("'\rCR")},
        {QStringLiteral("=\"a,b\""), QStringLiteral("'=\"a,b\"")},
        {QStringLiteral("a=b"), QStringLiteral("a=b")}};
    QList<Row> rows;
    for (const auto& [stored, exported] : names) {
        rows << played(stored, 33, 2, QStringLiteral("advance"), QStringLiteral("05 Mar 2025"));
    }
    rows << Row{QStringLiteral("Odd"),
                -5,
                2.5,
                QVariant(),
                QStringLiteral("advance"),
                QStringLiteral("05 Mar 2025"),
                QStringLiteral("16:30"),
                QStringLiteral("FINISHED")};
    const QString first = game_file(at(QStringLiteral("a.db")), rows);
    const QString second =
        game_file(at(QStringLiteral("b.db")),
                  {played(QStringLiteral("Mia 🦊"), 44, 1, QStringLiteral("beginner"),
                          QStringLiteral("06 Mar 2025"))});
    auto window = window_on({first, second});

    const QString out = at(QStringLiteral("class.csv"));
    QCOMPARE(window->export_class(out), QString());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> records = parse_csv(QString::fromUtf8(bytes.mid(3)));

    QList<QStringList> expected{
        {QStringLiteral("name"), QStringLiteral("age"), QStringLiteral("score"),
         QStringLiteral("level"), QStringLiteral("difficulty"), QStringLiteral("date_stamp"),
         QStringLiteral("time_stamp"), QStringLiteral("status"), QStringLiteral("file")}};
    auto record = [](const QString& name, const QString& age, const QString& score,
                     const QString& level, const QString& difficulty, const QString& date,
                     const QString& path) {
        return QStringList{name,
                           age,
                           score,
                           level,
                           difficulty,
                           date,
                           QStringLiteral("16:30"),
                           QStringLiteral("FINISHED"),
                           path};
    };
    for (const auto& [stored, exported] : names) {
        expected << record(exported, QStringLiteral("9"), QStringLiteral("33"), QStringLiteral("2"),
                           QStringLiteral("advance"), QStringLiteral("05 Mar 2025"), first);
    }
    // Numbers stay numbers, a negative one too; no value is an empty field.
    expected << record(QStringLiteral("Odd"), QStringLiteral("-5"), QStringLiteral("2.5"),
                       QString(), QStringLiteral("advance"), QStringLiteral("05 Mar 2025"), first);
    expected << record(QStringLiteral("Mia 🦊"), QStringLiteral("9"), QStringLiteral("44"),
                       QStringLiteral("1"), QStringLiteral("beginner"),
                       QStringLiteral("06 Mar 2025"), second);
    QCOMPARE(records, expected);

    // The chosen child alone: both files' results of "Mia 🦊", oldest first.
    window->choose_child(QStringLiteral("Mia 🦊"));
    const QString child_out = at(QStringLiteral("child.csv"));
    QCOMPARE(window->export_child(child_out), QString());
    QFile child_file(child_out);
    QVERIFY(child_file.open(QIODevice::ReadOnly));
    const QList<QStringList> child_records =
        parse_csv(QString::fromUtf8(child_file.readAll().mid(3)));
    QCOMPARE(child_records.size(), 3);
    QCOMPARE(child_records.at(1).at(8), first);
    QCOMPARE(child_records.at(2).at(8), second);
}

void TestProgress::export_failure_names_the_file() {
    auto window = window_on({game_file(at(QStringLiteral("a.db")), {})});
    const QString out = at(QStringLiteral("no such folder/class.csv"));
    const QString sentence = window->export_class(out);
    QVERIFY2(
        sentence.startsWith(QStringLiteral("The export could not be written to \"%1\"").arg(out)),
        qPrintable(sentence));
}

// A child with years of results is charted with at most two points a pixel
// column, and no peak or dip may be lost on the way.
void TestProgress::a_long_line_is_thinned_to_its_peaks() {
    QList<QPointF> points;
    for (int i = 0; i < 1000; ++i) points << QPointF(i, i % 7);
    points[500].setY(100);
    points[777].setY(-50);
    const QList<QPointF> kept = thinned(points, 0, 999, 10);
    QVERIFY2(kept.size() <= 20, qPrintable(QString::number(kept.size())));
    QVERIFY(kept.contains(QPointF(500, 100)));
    QVERIFY(kept.contains(QPointF(777, -50)));
    QVERIFY(std::is_sorted(kept.cbegin(), kept.cend(),
                           [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    // A line already as short as the chart is wide is drawn whole.
    const QList<QPointF> short_line = points.mid(0, 15);
    QCOMPARE(thinned(short_line, 0, 14, 10), short_line);
}

// Pictures for a person to look at, under $ZELVARO_SCREENSHOTS: one child's
// file, and a class from three PCs, at two screen sizes.
void TestProgress::screenshots() {
    const QString folder = qEnvironmentVariable("ZELVARO_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("ZELVARO_SCREENSHOTS is not set");
    QDir().mkpath(folder);

    const QStringList kids{QStringLiteral("Aisyah"),      QStringLiteral("Ben"),
                           QStringLiteral("Chen Wei 王"), QStringLiteral("Dara 🦊"),
                           QStringLiteral("Elif"),        QStringLiteral("Farid"),
                           QStringLiteral("Grace"),       QStringLiteral("Hana"),
                           QStringLiteral("Iman"),        QStringLiteral("Jonas")};
    const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                             QStringLiteral("Apr")};
    const QStringList keys{QStringLiteral("beginner"), QStringLiteral("intermediate"),
                           QStringLiteral("advance")};
    QStringList class_files;
    for (int pc = 0; pc < 3; ++pc) {
        QList<Row> rows;
        for (int k = pc; k < kids.size(); k += 3) {
            for (int day = 0; day < 40; ++day) {
                const int level = 1 + (day + k) % 3;
                const QString& key = keys.at((day / 3 + k) % 3);
                const int score = 120 + day * 9 + (k * 37 + day * 53) % 90 - level * 20;
                rows << played(kids.at(k), score, level, key,
                               QStringLiteral("%1 %2 2025")
                                   .arg(1 + (day * 7) % 28, 2, 10, QLatin1Char('0'))
                                   .arg(months.at(day / 10)));
            }
        }
        class_files << game_file(at(QStringLiteral("pc%1.db").arg(pc + 1)), rows);
    }
    // Dara's file alone: Dara plays at home.
    const QString home = at(QStringLiteral("home.db"));
    QList<Row> home_rows;
    for (int day = 0; day < 30; ++day) {
        home_rows << played(QStringLiteral("Dara 🦊"), 150 + day * 12 - (day % 4) * 25,
                            1 + day % 2, keys.at(day % 3),
                            QStringLiteral("%1 May 2025").arg(1 + day, 2, 10, QLatin1Char('0')));
    }
    game_file(home, home_rows);

    struct Shot {
        QString name;
        QStringList files;
        QSize size;
        bool class_tab;
    };
    const QList<Shot> shots{
        {QStringLiteral("progress_one_file_1920x1080"), {home}, {1920, 1080}, false},
        {QStringLiteral("progress_one_file_1024x768"), {home}, {1024, 768}, false},
        {QStringLiteral("progress_class_1920x1080"), class_files, {1920, 1080}, false},
        {QStringLiteral("progress_class_1024x768"), class_files, {1024, 768}, false},
        {QStringLiteral("progress_class_view_1024x768"), class_files, {1024, 768}, true},
    };
    for (const Shot& shot : shots) {
        auto window = window_on(shot.files);
        window->resize(shot.size);
        window->choose_child(QStringLiteral("Dara 🦊"));
        if (shot.class_tab) window->findChild<QTabWidget*>()->setCurrentIndex(1);
        QTest::qWait(50);
        const QImage image = window->grab().toImage();
        QCOMPARE(image.size(), shot.size);
        QVERIFY(image.save(folder + QLatin1Char('/') + shot.name + QStringLiteral(".png")));
    }
}

QTEST_MAIN(TestProgress)
#include "test_progress.moc"
