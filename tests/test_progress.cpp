// SPDX-License-Identifier: GPL-3.0-or-later
// The grown-ups' program through its real paths: data files made here (by the
// game's own store, and by hand for what the game would never write), read by
// the window, shown in its tables and chart, exported and read back.

#include "app/fitted_text.h"
#include "app/theme.h"
#include "progress/csv_export.h"
#include "progress/data_files.h"
#include "progress/progress_window.h"
#include "progress/table_model.h"
#include "progress/trend_chart.h"
#include "quiz/difficulty.h"
#include "store/game_database.h"
#include "store/result_reader.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPdfWriter>
#include <QProcess>
#include <QScatterSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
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

// The cells as a screen reader is told them after their column's name (and
// as their tool tips say): in the list of files, the full path and the whole
// sentence.
QList<QStringList> told(const QAbstractItemModel* model) {
    QList<QStringList> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            // Told with the column's name first.
            const QString name =
                model->headerData(column, Qt::Horizontal).toString() + QStringLiteral(": ");
            const QString text = model->index(row, column).data(Qt::AccessibleTextRole).toString();
            cells << (text.startsWith(name) ? text.mid(name.size()) : QStringLiteral("?") + text);
        }
        rows << cells;
    }
    return rows;
}

// The names a view shows, in its order.
template <typename Column>
QStringList names_in(const QAbstractItemModel* model, Column name) {
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, column(name)).data().toString();
    }
    return names;
}

// Every column of the figures per level, in their order.
const QList<FiguresColumn> every_figure{FiguresColumn::level,          FiguresColumn::difficulty,
                                        FiguresColumn::quizzes,        FiguresColumn::best,
                                        FiguresColumn::recent_average, FiguresColumn::given_up};

// The cell of `which` in a row of shown() or told().
template <typename Column>
QString cell_in(const QStringList& row, Column which) {
    return row.value(column(which));
}

// The header of a column, as the view's model gives it.
template <typename Column>
QString header_of(const QAbstractItemModel* model, Column which) {
    return model->headerData(column(which), Qt::Horizontal).toString();
}

// Each of a view's rows, in the view's order, holds the texts of `expected`'s
// row in the columns named. A cell that differs fails with its column's
// header beside it ("Quizzes: 7"), whatever place its column has.
template <typename Column>
void check_rows(const QAbstractItemModel* model, const QList<Column>& columns,
                const QList<QStringList>& expected) {
    QStringList rows;
    QStringList wanted;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (const Column which : columns) {
            const QModelIndex index = model->index(row, column(which));
            cells << header_of(model, which) + QStringLiteral(": ") + index.data().toString();
        }
        rows << cells.join(QStringLiteral(" | "));
    }
    for (const QStringList& row : expected) {
        QStringList cells;
        for (qsizetype at = 0; at < columns.size(); ++at) {
            cells << header_of(model, columns.at(at)) + QStringLiteral(": ") + row.value(at);
        }
        wanted << cells.join(QStringLiteral(" | "));
    }
    QCOMPARE(rows, wanted);
}
template <typename Column>
void check_rows(const QAbstractItemModel* model, std::initializer_list<Column> columns,
                const QList<QStringList>& expected) {
    check_rows(model, QList<Column>(columns), expected);
}

}  // namespace

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void every_table_names_its_columns_data();
    void every_table_names_its_columns();
    void figures_per_child_worked_out_by_hand();
    void the_class_view_finds_who_struggles();
    void a_bad_file_is_named_and_the_others_open();
    void an_empty_page_says_why();
    void every_childs_report_at_once();
    void a_screen_reader_hears_the_answers();
    void a_folder_of_pcs_files_with_a_copy();
    void a_shared_result_stays_when_the_file_it_counted_under_goes();
    void a_long_name_leaves_the_window_as_it_is();
    void every_command_shows_its_shortcut();
    void column_captions_fit_at_1024x768();
    void every_sentence_is_shown_whole_at_1024x768();
    void the_keyboard_goes_as_the_screen_reads();
    void a_locked_file_is_read_once_free();
    void a_half_saved_file_is_not_rolled_back();
    void odd_stored_values_are_shown_as_stored();
    void results_group_by_level_as_shown();
    void an_older_layout_is_read_and_left_alone();
    void search_and_sort_the_children();
    void export_reads_back_as_the_stored_rows();
    void export_failure_names_the_file();
    void a_long_line_is_thinned_to_its_peaks();
    void chart_colours_stand_apart_in_grey_too();
    void the_average_is_marked_while_its_marks_stand_apart_data();
    void the_average_is_marked_while_its_marks_stand_apart();
    void months_given_up_are_marked_at_most_so_often();
    void a_long_average_keeps_its_peaks_in_fewer_points();
    void chart_dates_are_never_repeated_nor_points_cut_data();
    void chart_dates_are_never_repeated_nor_points_cut();
    void chart_points_are_told_from_the_keyboard();
    void reports_say_the_answers_and_name_what_is_left_out();
    void a_long_class_report_takes_pages_and_keeps_every_name();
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
    QDirIterator walk(dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        before.insert(QDir(dir->path()).relativeFilePath(path),
                      QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256));
    }
}

// Whatever a test did, the program must have left every file as it found it:
// the same bytes, and no journal or other file beside them.
void TestProgress::cleanup() {
    QMap<QString, QByteArray> after;
    QDirIterator walk(dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (QFileInfo(path).suffix() == QLatin1String("csv")) continue;  // exports are ours
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        after.insert(QDir(dir->path()).relativeFilePath(path),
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

// Each column the tests and the window name stands under its own header: the
// one place the headers are written out beside their columns.
void TestProgress::every_table_names_its_columns_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("header");
    const auto add = [](const char* table, int at, const char* header) {
        QTest::addRow("%s: %s", table, header)
            << QString::fromLatin1(table) << at << QString::fromUtf8(header);
    };
    add("children", column(ChildrenColumn::name), "Name");
    add("children", column(ChildrenColumn::quizzes), "Quizzes");
    add("children", column(ChildrenColumn::last_played), "Last played");
    add("files", column(FilesColumn::file), "File");
    add("files", column(FilesColumn::state), "State");
    add("figures", column(FiguresColumn::level), "Level");
    add("figures", column(FiguresColumn::difficulty), "Difficulty");
    add("figures", column(FiguresColumn::quizzes), "Quizzes");
    add("figures", column(FiguresColumn::best), "Best");
    add("figures", column(FiguresColumn::recent_average), "Average of last five finished");
    add("figures", column(FiguresColumn::given_up), "Given up");
    add("chart_data", column(StepsColumn::when), "Week or month");
    add("chart_data", column(StepsColumn::finished), "Finished");
    add("chart_data", column(StepsColumn::average), "Average");
    add("chart_data", column(StepsColumn::given_up), "Given up");
    add("class", column(ClassColumn::name), "Name");
    add("class", column(ClassColumn::grade), "Grade");
    add("class", column(ClassColumn::level), "Level");
    add("class", column(ClassColumn::quizzes), "Quizzes");
    add("class", column(ClassColumn::given_up), "Given up");
    add("class", column(ClassColumn::recent_average), "Recent average");
    add("class", column(ClassColumn::class_median), "Class median");
    add("class", column(ClassColumn::below), "Below the class");
}

void TestProgress::every_table_names_its_columns() {
    QFETCH(QString, table);
    QFETCH(int, column);
    QFETCH(QString, header);
    auto window = window_on({});
    const QAbstractItemModel* model = window->findChild<QTableView*>(table)->model();
    QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), header);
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
    QCOMPARE(window->class_results().result_count(), 8);
    QCOMPARE(window->findChild<QTableView*>(QStringLiteral("files"))->model()->rowCount(), 2);

    auto* children = window->findChild<QTableView*>(QStringLiteral("children"));
    check_rows(children->model(),
               {ChildrenColumn::name, ChildrenColumn::quizzes, ChildrenColumn::last_played},
               {{QStringLiteral("Ali"), QStringLiteral("7"), QStringLiteral("06 Mar 2025")},
                {QStringLiteral("Bea"), QStringLiteral("1"), QStringLiteral("10 Mar 2025")}});

    window->choose_child(QStringLiteral("Ali"));
    // The last five finished quizzes: the one given up (30) is not averaged,
    // so 10, 20, 40, 50, 60 give 36; level 1 has no finished quiz at all.
    auto* figures = window->findChild<QTableView*>(QStringLiteral("figures"));
    check_rows(figures->model(), every_figure,
               {{QStringLiteral("1"), QStringLiteral("Beginner"), QStringLiteral("1"),
                 QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("1")},
                {QStringLiteral("2"), QStringLiteral("Intermediate"), QStringLiteral("6"),
                 QStringLiteral("60"), QStringLiteral("36"), QStringLiteral("1")}});
    QCOMPARE(figures->model()
                 ->index(1, column(FiguresColumn::difficulty))
                 .data(Qt::ForegroundRole)
                 .value<QColor>(),
             QColor(QStringLiteral("#FF9800")));

    // Each result keeps the file it came from.
    int from_second = 0;
    const ClassResults& taken = window->class_results();
    for (int i = 0; i < taken.result_count(); ++i) {
        if (taken.result(i).file == 1) ++from_second;
    }
    QCOMPARE(from_second, 4);

    // The answers in words, the same on screen and to the screen reader.
    // Five finished quizzes in two weeks are too few for a trend; the one
    // given up is counted apart.
    const QString level_two = QStringLiteral(
        "Level 2 · Intermediate: too few quizzes to tell yet, 5 finished, average 36, 1 quiz "
        "given up");
    const QString level_one =
        QStringLiteral("Level 1 · Beginner: no quiz finished yet, 1 quiz given up");
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("sentences"))->text(),
             level_one + QLatin1Char('\n') + level_two);
    // The chart shows the level played last, and says so first.
    auto* chart_view = window->findChild<QChartView*>(QStringLiteral("chart"));
    QCOMPARE(window->trends().at(window->shown_trend()).caption,
             QStringLiteral("Level 2 · Intermediate"));
    QCOMPARE(chart_view->accessibleDescription(), level_two + QLatin1Char('\n') + level_one);
    QCOMPARE(chart_view->accessibleName(), QStringLiteral("Chart of Level 2 · Intermediate"));
    // Its data as a table.
    check_rows(
        window->findChild<QTableView*>(QStringLiteral("chart_data"))->model(),
        {StepsColumn::when, StepsColumn::finished, StepsColumn::average, StepsColumn::given_up},
        {{QStringLiteral("Week of 24 Feb 2025"), QStringLiteral("2"), QStringLiteral("15"),
          QStringLiteral("0")},
         {QStringLiteral("Week of 03 Mar 2025"), QStringLiteral("3"), QStringLiteral("50"),
          QStringLiteral("1")}});
    // The quizzes as dots at their scores, the one given up as a mark on
    // the floor of the plot, the weekly averages as the line.
    QChart* chart = chart_view->chart();
    QMap<QString, QList<qreal>> series;
    for (QAbstractSeries* each : chart->series()) {
        for (const QPointF& point : qobject_cast<QXYSeries*>(each)->points()) {
            series[each->name()] << point.y();
        }
    }
    QCOMPARE(series.value(QStringLiteral("Finished quiz")), (QList<qreal>{10, 20, 40, 50, 60}));
    QCOMPARE(series.value(QStringLiteral("Quiz given up")), (QList<qreal>{0}));
    QCOMPARE(series.value(QStringLiteral("Average per week")), (QList<qreal>{15, 50}));

    // The class view: per child and level, the recent average of finished
    // quizzes beside the median of the children who finished one there,
    // worked out when the tab is opened.
    window->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    auto* class_view = window->findChild<QTableView*>(QStringLiteral("class"));
    const QString grade = QStringLiteral("Darjah 3");
    check_rows(
        class_view->model(),
        {ClassColumn::name, ClassColumn::grade, ClassColumn::level, ClassColumn::quizzes,
         ClassColumn::given_up, ClassColumn::recent_average, ClassColumn::class_median,
         ClassColumn::below},
        {{QStringLiteral("Ali"), grade, QStringLiteral("Level 1 · Beginner"), QStringLiteral("1"),
          QStringLiteral("1"), QStringLiteral("-"), QStringLiteral("-"), QString()},
         {QStringLiteral("Ali"), grade, QStringLiteral("Level 2 · Intermediate"),
          QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("36"), QStringLiteral("36"),
          QString()},
         {QStringLiteral("Bea"), grade, QStringLiteral("Level 4 · Advance"), QStringLiteral("1"),
          QStringLiteral("0"), QStringLiteral("300"), QStringLiteral("300"), QString()}});
}

// Five children at one level: averages 100, 300, 400, 410, 500, median
// 400, so under 320 is well below (100 and 300); Eve gave up three times
// and finished none; Zed registered and never played. The grade filter
// keeps one grade; Enter on a row opens that child.
void TestProgress::the_class_view_finds_who_struggles() {
    const QString beginner = QStringLiteral("beginner");
    QList<Row> rows;
    const QList<std::pair<QString, int>> averages{{QStringLiteral("Ali"), 100},
                                                  {QStringLiteral("Bea"), 300},
                                                  {QStringLiteral("Cai"), 400},
                                                  {QStringLiteral("Dan"), 410},
                                                  {QStringLiteral("Fay"), 500}};
    for (const auto& [name, average] : averages) {
        // Six quizzes: the first (999) is not among the last five.
        rows << played(name, 999, 2, beginner, QStringLiteral("01 Mar 2025"));
        for (int day = 2; day <= 6; ++day) {
            rows << played(name, average + (day - 4) * 10, 2, beginner,
                           QStringLiteral("0%1 Mar 2025").arg(day));
        }
    }
    for (int day = 2; day <= 4; ++day) {
        rows << played(QStringLiteral("Eve"), 5, 2, beginner,
                       QStringLiteral("0%1 Mar 2025").arg(day), QStringLiteral("SURRENDER"));
    }
    // Gus finishes well (460, 470) but gives up three of his five quizzes.
    for (int day = 2; day <= 6; ++day) {
        rows << played(QStringLiteral("Gus"), day <= 3 ? 440 + day * 10 : 20, 2, beginner,
                       QStringLiteral("0%1 Mar 2025").arg(day),
                       day <= 3 ? QStringLiteral("FINISHED") : QStringLiteral("SURRENDER"));
    }
    rows[0].age = 8;  // Ali's first quiz at 8; the latest (9) decides
    rows[6].age = 8;
    rows[7].age = 8;
    rows[8].age = 8;
    rows[9].age = 8;
    rows[10].age = 8;
    rows[11].age = 8;  // all of Bea's: Darjah 2
    const QString file = game_file(at(QStringLiteral("class.db")), rows);
    {
        Db db = open_db(file);
        exec(db.get(),
             "INSERT INTO players (name, age, grade) VALUES ('Zed', 8, 'Darjah 2'),"
             "('Ali', 9, 'Darjah 3')");
    }
    auto window = window_on({file});
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabs"));
    tabs->setCurrentIndex(1);
    auto* class_view = window->findChild<QTableView*>(QStringLiteral("class"));
    QStringList marked;
    QStringList medians;
    for (const QStringList& row : shown(class_view->model())) {
        const QString name = cell_in(row, ClassColumn::name);
        const QString below = cell_in(row, ClassColumn::below);
        if (!below.isEmpty()) marked << name + u' ' + below;
        medians << QStringLiteral("%1 %2 %3 %4")
                       .arg(name, cell_in(row, ClassColumn::grade),
                            cell_in(row, ClassColumn::recent_average),
                            cell_in(row, ClassColumn::class_median));
    }
    // The median of 100, 300, 400, 410, 465 and 500 is 405; under 80 % of
    // it (324) is well below.
    QCOMPARE(marked,
             (QStringList{QStringLiteral("▼ Ali Well below"), QStringLiteral("▼ Bea Well below"),
                          QStringLiteral("▼ Eve Gives up most"),
                          QStringLiteral("▼ Gus Gives up most")}));
    QCOMPARE(medians,
             (QStringList{
                 QStringLiteral("▼ Ali Darjah 3 100 405"), QStringLiteral("▼ Bea Darjah 2 300 405"),
                 QStringLiteral("Cai Darjah 3 400 405"), QStringLiteral("Dan Darjah 3 410 405"),
                 QStringLiteral("▼ Eve Darjah 3 - 405"), QStringLiteral("Fay Darjah 3 500 405"),
                 QStringLiteral("▼ Gus Darjah 3 465 405"), QStringLiteral("Zed Darjah 2 - -")}));
    QCOMPARE(class_view->model()->index(7, column(ClassColumn::level)).data().toString(),
             QStringLiteral("No quizzes yet"));

    // A click on a caption sorts by its column.
    QHeaderView* header = class_view->horizontalHeader();
    const int average_column = column(ClassColumn::recent_average);
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(average_column) + 5, header->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), average_column);
    QStringList by_average;
    for (const QStringList& row : shown(class_view->model())) {
        if (row.at(average_column) != QStringLiteral("-")) by_average << row.at(average_column);
    }
    QCOMPARE(by_average,
             (QStringList{QStringLiteral("100"), QStringLiteral("300"), QStringLiteral("400"),
                          QStringLiteral("410"), QStringLiteral("465"), QStringLiteral("500")}));
    class_view->sortByColumn(column(ClassColumn::name), Qt::AscendingOrder);

    auto* grade = window->findChild<QComboBox*>(QStringLiteral("grade"));
    grade->setCurrentIndex(grade->findText(QStringLiteral("Darjah 2")));
    QCOMPARE(names_in(class_view->model(), ClassColumn::name),
             (QStringList{QStringLiteral("▼ Bea"), QStringLiteral("Zed")}));
    grade->setCurrentIndex(0);

    class_view->setFocus();
    class_view->setCurrentIndex(class_view->model()->index(3, column(ClassColumn::name)));
    QTest::keyClick(class_view, Qt::Key_Return);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("child_title"))->text(),
             QStringLiteral("Dan"));
}

// Each kind of file that cannot be read is named for what it is, the others
// are read all the same, and the status line counts the files not read.
void TestProgress::a_bad_file_is_named_and_the_others_open() {
    const QString good = game_file(at(QStringLiteral("good.db")),
                                   {played(QStringLiteral("Ali"), 40, 2, QStringLiteral("advance"),
                                           QStringLiteral("04 Mar 2025"))});
    QByteArray damaged("SQLite format 3");
    damaged.append('\0');
    damaged.append(QByteArray(4080, '\x5a'));
    const QString foreign = at(QStringLiteral("foreign.db"));
    exec(open_db(foreign).get(), "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
    const QString locked = game_file(at(QStringLiteral("locked.db")), {});
    QDir(dir->path()).mkdir(QStringLiteral("folder.db"));
    const struct {
        QString path;
        QString sentence;  // how the file's state begins
    } cases[] = {
        {at(QStringLiteral("folder.db")),
         QStringLiteral("The folder \"%1\" holds no data file of the game")},
        {bytes_file(at(QStringLiteral("empty.db")), {}),
         QStringLiteral("The file \"%1\" is empty: it holds no results.")},
        {at(QStringLiteral("misspelt.db")),
         QStringLiteral("There is no file \"%1\". Check its name and folder")},
        {bytes_file(at(QStringLiteral("notes.db")), "shopping: milk, eggs\n"),
         QStringLiteral("The file \"%1\" is not a data file of the game: it is not a database "
                        "at all.")},
        {bytes_file(at(QStringLiteral("damaged.db")), damaged),
         QStringLiteral("The file \"%1\" is not a data file of the game, or it is damaged.")},
        {foreign, QStringLiteral("The file \"%1\" is a database, but not a data file of the game")},
        {locked, QStringLiteral("Busy. The file \"%1\" is locked by another program")},
    };
    QStringList paths{good};
    for (const auto& each : cases) paths << each.path;
    Db game = open_db(locked);
    exec(game.get(), "BEGIN EXCLUSIVE");

    remember_files();
    ProgressWindow window;
    window.open_files(paths);
    window.show();
    auto* files_view = window.findChild<QTableView*>(QStringLiteral("files"));
    QTRY_COMPARE(window.class_results().result_count(), 1);
    QTRY_VERIFY(cell_in(told(files_view->model()).at(4), FilesColumn::state)
                    .startsWith(QStringLiteral("Busy.")));
    QTRY_COMPARE(names_in(window.findChild<QTableView*>(QStringLiteral("children"))->model(),
                          ChildrenColumn::name),
                 QStringList{QStringLiteral("Ali")});
    // One line a file, the files not read first (by path): its folder and
    // name and a short state shown, the full path and the whole sentence
    // told and in its tool tip.
    const QList<QStringList> files = told(files_view->model());
    QCOMPARE(files.size(), paths.size());
    QCOMPARE(cell_in(files.last(), FilesColumn::file), good);
    QCOMPARE(cell_in(files.last(), FilesColumn::state), QStringLiteral("1 result"));
    const QString folder = QFileInfo(dir->path()).fileName() + u'/';
    check_rows(
        files_view->model(), {FilesColumn::file, FilesColumn::state},
        {{folder + QStringLiteral("damaged.db"), QStringLiteral("Damaged or not the game's")},
         {folder + QStringLiteral("empty.db"), QStringLiteral("Not a data file of the game")},
         {folder + QStringLiteral("folder.db"), QStringLiteral("No data file in it")},
         {folder + QStringLiteral("foreign.db"), QStringLiteral("Not a data file of the game")},
         {folder + QStringLiteral("locked.db"), QStringLiteral("Locked: waiting")},
         {folder + QStringLiteral("misspelt.db"), QStringLiteral("No such file")},
         {folder + QStringLiteral("notes.db"), QStringLiteral("Not a data file of the game")},
         {folder + QStringLiteral("good.db"), QStringLiteral("1 result")}});
    for (const auto& each : cases) {
        const auto row =
            std::find_if(files.cbegin(), files.cend(), [&each](const QStringList& file) {
                return cell_in(file, FilesColumn::file) == each.path;
            });
        QVERIFY2(row != files.cend(), qPrintable(each.path));
        const QString state = cell_in(*row, FilesColumn::state);
        QVERIFY2(state.startsWith(each.sentence.arg(each.path)), qPrintable(state));
    }
    QVERIFY(files_view->model()
                ->index(0, column(FilesColumn::state))
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("or it is damaged")));
    QTRY_COMPARE(window.findChild<QLabel*>(QStringLiteral("files_summary"))->text(),
                 QStringLiteral("1 child, 1 result. 7 of 8 files not read; 1 waits for its lock."));
    // A parent's report names the files of the game it lacks, one plain line
    // each; a folder, an empty file, another kind of file or another
    // program's database are not a parent's business.
    const QString lacks = QStringLiteral(": quizzes stored there are not in this report");
    QCOMPARE(
        window.files_left_out(),
        (QStringList{QStringLiteral("The file misspelt.db was not found") + lacks,
                     QStringLiteral("The file damaged.db is damaged") + lacks,
                     QStringLiteral("The file locked.db was locked by another program") + lacks}));
    // A PC's file with the game's own name is named by its folder.
    QCOMPARE(parent_line(QStringLiteral("/stick/class/pc27/kelvora_data.db"), FileProblem::damaged),
             QStringLiteral("The file from pc27 is damaged") + lacks);
    for (int row = 0; row < files_view->model()->rowCount(); ++row) {
        QCOMPARE(files_view->rowHeight(row), files_view->verticalHeader()->defaultSectionSize());
    }
    // The file chosen stays chosen while the locked one is tried again.
    files_view->setCurrentIndex(files_view->model()->index(1, column(FilesColumn::file)));
    QTest::qWait(2200);
    QCOMPARE(files_view->currentIndex().row(), 1);
    QVERIFY(!QFile::exists(at(QStringLiteral("misspelt.db"))));
    exec(game.get(), "ROLLBACK");
    game.reset();
    QTRY_VERIFY(!window.loading());
    QCOMPARE(files_view->currentIndex().data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("File: ") + at(QStringLiteral("empty.db")));
}

// With no child to show, the page and the chart say why in a sentence: files
// still waiting for a lock, none readable, or no results in those read.
void TestProgress::an_empty_page_says_why() {
    QByteArray damaged("SQLite format 3");
    damaged.append('\0');
    damaged.append(QByteArray(4080, '\x5a'));
    const QString broken = bytes_file(at(QStringLiteral("damaged.db")), damaged);
    const QString locked = game_file(at(QStringLiteral("locked.db")), {});
    Db game = open_db(locked);
    exec(game.get(), "BEGIN EXCLUSIVE");
    remember_files();
    ProgressWindow window;
    window.open_files({broken, locked});
    window.show();
    auto* title = window.findChild<QLabel*>(QStringLiteral("child_title"));
    auto* chart = window.findChild<QChartView*>(QStringLiteral("chart"));
    const QString waiting = QStringLiteral("Waiting for the files to be read");
    QTRY_COMPARE(title->text(), waiting);
    QCOMPARE(chart->chart()->title(), waiting);
    QVERIFY(chart->chart()->axes().isEmpty());
    exec(game.get(), "ROLLBACK");
    game.reset();
    QTRY_COMPARE(title->text(), QStringLiteral("No results yet"));
    auto* files_view = window.findChild<QTableView*>(QStringLiteral("files"));
    files_view->setFocus();
    files_view->setCurrentIndex(files_view->model()->index(1, column(FilesColumn::file)));
    QTest::keyClick(files_view, Qt::Key_Delete);
    QTRY_COMPARE(title->text(), QStringLiteral("None of the open files could be read"));
    QCOMPARE(chart->chart()->title(), QStringLiteral("None of the open files could be read"));
}

// Every child's report at once, from the command line without a display:
// one PDF per child, named after the child and safe for any file system,
// and the class report; a file already there is never written over. A
// folder that cannot be written and files none of which can be read are
// said plainly, with a status that is not 0.
void TestProgress::every_childs_report_at_once() {
    const QString b = QStringLiteral("beginner");
    const QString long_name = QStringLiteral(
        "Muhammad Irfan Haziq bin Mohd Zainal Abidin Al-Hafiz "
        "bin Haji Ahmad");
    QDir(dir->path()).mkpath(QStringLiteral("class/pc01"));
    QDir(dir->path()).mkpath(QStringLiteral("class/pc27"));
    QList<Row> rows;
    for (const QString& name :
         {QStringLiteral("Ali"), QStringLiteral("ali"), QStringLiteral("Chen Wei\nLing"),
          QStringLiteral("CON"), QStringLiteral("a/b: c?"), long_name, QStringLiteral(" . ")}) {
        rows << played(name, 300, 1, b, QStringLiteral("03 Mar 2025"));
    }
    game_file(at(QStringLiteral("class/pc01/kelvora_data.db")), rows);
    QByteArray damaged("SQLite format 3");
    damaged.append('\0');
    damaged.append(QByteArray(4080, '\x5a'));
    bytes_file(at(QStringLiteral("class/pc27/kelvora_data.db")), damaged);
    bytes_file(at(QStringLiteral("class/pc01/Thumbs.db")), "thumbs");
    QTemporaryDir out;
    bytes_file(out.filePath(QStringLiteral("Ali.pdf")), "a parent's own file");
    remember_files();

    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../zelvaro-progress");
    auto run = [&program](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(60000)) return std::pair{-1, QString()};
        return std::pair{process.exitCode(),
                         QString::fromLocal8Bit(process.readAllStandardError())};
    };
    const auto [status, said] =
        run({QStringLiteral("--reports"), out.path(), at(QStringLiteral("class"))});
    QCOMPARE(status, 0);
    QVERIFY2(said.contains(QStringLiteral("The file from pc27 is damaged: quizzes stored there are "
                                          "not in this report")),
             qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("Thumbs")), qPrintable(said));
    QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written,
             (QStringList{QStringLiteral("Ali (2).pdf"), QStringLiteral("Ali.pdf"),
                          QStringLiteral("Chen Wei_Ling.pdf"), QStringLiteral("Class report.pdf"),
                          QStringLiteral("Muhammad Irfan Haziq bin Mohd Zainal Abidin "
                                         "Al-Hafiz bin Haj.pdf"),
                          QStringLiteral("a_b_ c_.pdf"), QStringLiteral("ali (3).pdf"),
                          QStringLiteral("child CON.pdf"), QStringLiteral("child.pdf")}));
    QFile own(out.filePath(QStringLiteral("Ali.pdf")));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("a parent's own file"));
    QFile report(out.filePath(QStringLiteral("Class report.pdf")));
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY(report.read(5) == "%PDF-");

    // A folder under a file cannot be made; a damaged file alone gives
    // nothing to report, and no folder is made for it.
    const QString under_file = out.filePath(QStringLiteral("Ali.pdf/reports"));
    const auto [cannot, why] =
        run({QStringLiteral("--reports"), under_file, at(QStringLiteral("class"))});
    QCOMPARE(cannot, 1);
    QVERIFY2(why.contains(QStringLiteral("cannot be made or written to")), qPrintable(why));
    const QString unused = out.filePath(QStringLiteral("none"));
    const auto [nothing, none_said] = run(
        {QStringLiteral("--reports"), unused, at(QStringLiteral("class/pc27/kelvora_data.db"))});
    QCOMPARE(nothing, 2);
    QVERIFY2(none_said.contains(QStringLiteral("No report was written")), qPrintable(none_said));
    QVERIFY(!QFileInfo::exists(unused));

    QProcess help;
    help.start(program, {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(20000));
    QVERIFY(QString::fromLocal8Bit(help.readAllStandardOutput())
                .contains(QStringLiteral("--reports <folder>")));

    // The same from the window, over the period shown.
    auto window = window_on({at(QStringLiteral("class"))});
    QTemporaryDir from_window;
    const ReportsWritten saved = window->save_every_report(from_window.path());
    QCOMPARE(saved.failure, QString());
    QCOMPARE(saved.files.size(), 8);
    QCOMPARE(QDir(from_window.path()).entryList(QDir::Files).size(), 8);
}

namespace {
// The accessible names given with NameChanged, as a screen reader hears of
// them, and of which object.
QList<std::pair<QObject*, QString>> names_changed;
void note_name_change(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged && event->accessibleInterface() != nullptr) {
        names_changed.append(
            {event->object(), event->accessibleInterface()->text(QAccessible::Name)});
    }
}
}  // namespace

// What a screen reader is given: the sentences as the label's name, a drop-
// down's value in its name, a table cell with its column's name, and the
// chart's point reached with an arrow key in the chart's own name (it keeps
// the focus, and a reader speaks its name changing).
void TestProgress::a_screen_reader_hears_the_answers() {
    const QString b = QStringLiteral("beginner");
    auto window = window_on(
        {game_file(at(QStringLiteral("pc.db")),
                   {played(QStringLiteral("Budi"), 200, 1, b, QStringLiteral("03 Mar 2025")),
                    played(QStringLiteral("Budi"), 250, 1, b, QStringLiteral("10 Mar 2025"))})});
    window->choose_child(QStringLiteral("Budi"));
    auto name_of = [](QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    };
    auto* sentences = window->findChild<QLabel*>(QStringLiteral("sentences"));
    QCOMPARE(name_of(sentences),
             QStringLiteral("How the child is doing: Level 1 · Beginner: too few quizzes to tell "
                            "yet, 2 finished, average 225"));
    // A drop-down is named by its buddy label (on Linux its own name is its
    // value): the label's name says both.
    auto* period = window->findChild<QComboBox*>(QStringLiteral("period"));
    auto buddy_of = [&window](QWidget* box) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->buddy() == box) return label;
        }
        return static_cast<QLabel*>(nullptr);
    };
    QCOMPARE(name_of(buddy_of(period)), QStringLiteral("Period: All results"));
    QCOMPARE(period->accessibleName(), QStringLiteral("Period: All results"));
    period->setCurrentIndex(1);
    QCOMPARE(name_of(buddy_of(period)), QStringLiteral("Period: Last 4 weeks"));
    QCOMPARE(buddy_of(period)->text(), QStringLiteral(" Period: "));
    period->setCurrentIndex(0);
    QCOMPARE(name_of(buddy_of(window->findChild<QComboBox*>(QStringLiteral("level")))),
             QStringLiteral("Level shown in the chart: Level 1 · Beginner"));
    QAccessibleInterface* children = QAccessible::queryAccessibleInterface(
        window->findChild<QTableView*>(QStringLiteral("children")));
    QCOMPARE(children->tableInterface()->cellAt(0, 1)->text(QAccessible::Name),
             QStringLiteral("Quizzes: 2"));
    QCOMPARE(children->tableInterface()->cellAt(0, 2)->text(QAccessible::Name),
             QStringLiteral("Last played: 10 Mar 2025"));

    auto* chart = window->findChild<QChartView*>(QStringLiteral("chart"));
    chart->setFocus();
    names_changed.clear();
    // As when a screen reader is there: Qt reports events only then.
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform != nullptr);
    const bool was_active = platform->isActive();
    platform->setActive(true);
    QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&note_name_change);
    QTest::keyClick(chart, Qt::Key_Home);
    QTest::keyClick(chart, Qt::Key_Right);
    QAccessible::installUpdateHandler(previous);
    platform->setActive(was_active);
    QStringList heard;
    for (const auto& [object, name] : names_changed) {
        if (object == chart) heard << name;
    }
    QVERIFY2(heard.contains(QStringLiteral("Chart of Level 1 · Beginner. Week of 10 Mar 2025: "
                                           "average 250 of 1 finished quiz")),
             qPrintable(heard.join(u'|')));
}

// A teacher's folder: each PC's file in a folder of its own, at any depth,
// one of them copied beside itself. The copy's results count once and the
// copy says whose they are; a file taken off the list takes its results
// with it. Every file stays byte for byte as it was.
void TestProgress::a_folder_of_pcs_files_with_a_copy() {
    const QString beginner = QStringLiteral("beginner");
    QDir(dir->path()).mkpath(QStringLiteral("class/pc1"));
    QDir(dir->path()).mkpath(QStringLiteral("class/room/pc2"));
    const QString pc1 =
        game_file(at(QStringLiteral("class/pc1/kelvora_data.db")),
                  {played(QStringLiteral("Ali"), 10, 1, beginner, QStringLiteral("01 Mar 2025")),
                   played(QStringLiteral("Ali"), 10, 1, beginner, QStringLiteral("01 Mar 2025")),
                   played(QStringLiteral("Bea"), 20, 1, beginner, QStringLiteral("02 Mar 2025"))});
    const QString pc2 =
        game_file(at(QStringLiteral("class/room/pc2/kelvora_data.db")),
                  {played(QStringLiteral("Cai"), 30, 1, beginner, QStringLiteral("03 Mar 2025")),
                   played(QStringLiteral("Bea"), 20, 1, beginner, QStringLiteral("02 Mar 2025"))});
    const QString copy = at(QStringLiteral("class/pc1/kelvora_data (1).db"));
    QVERIFY(QFile::copy(pc1, copy));
    bytes_file(at(QStringLiteral("class/notes.txt")), "not a data file\n");

    auto window = window_on({at(QStringLiteral("class"))});
    auto* files_view = window->findChild<QTableView*>(QStringLiteral("files"));
    const QList<QStringList> files = told(files_view->model());
    QCOMPARE(files.size(), 3);  // the three .db files, in path order
    QVERIFY(cell_in(files.at(0), FilesColumn::file).endsWith(copy));
    QVERIFY(cell_in(files.at(1), FilesColumn::file).endsWith(pc1));
    // Ali's two quizzes of the same minute in one file are two quizzes;
    // Bea's quiz in both PCs' files and the whole copy are counted once.
    QCOMPARE(window->class_results().result_count(), 4);
    // Files are taken as their readings come in, so which of the two is
    // "the copy" depends on that order: exactly one of them is, naming the
    // other, and a file sharing a result names a file taken before it.
    QStringList copies;
    for (const QStringList& row : files) {
        const QString state = cell_in(row, FilesColumn::state);
        if (state.contains(QStringLiteral("A copy of"))) copies << state;
    }
    QCOMPARE(copies.size(), 1);
    QVERIFY(copies.first() == QStringLiteral("3 results. A copy of \"%1\": its results are "
                                             "counted once.")
                                  .arg(pc1) ||
            copies.first() == QStringLiteral("3 results. A copy of \"%1\": its results are "
                                             "counted once.")
                                  .arg(copy));
    int shared = 0;
    for (const QStringList& row : files) {
        shared += cell_in(row, FilesColumn::state)
                          .contains(QStringLiteral("1 of its results are also in"))
                      ? 1
                      : 0;
    }
    QCOMPARE(shared, 1);

    // Taken off the list: the room's PC, selected, and Delete.
    files_view->setFocus();
    files_view->setCurrentIndex(files_view->model()->index(2, column(FilesColumn::file)));
    QTest::keyClick(files_view, Qt::Key_Delete);
    QCOMPARE(told(files_view->model()).size(), 2);
    QTRY_VERIFY(!window->loading());
    QCOMPARE(names_in(window->findChild<QTableView*>(QStringLiteral("children"))->model(),
                      ChildrenColumn::name),
             (QStringList{QStringLiteral("Ali"), QStringLiteral("Bea")}));
    QCOMPARE(window->class_results().result_count(), 3);
}

// A quiz two files hold counts under the file taken first. Once that file
// is off the list, the quiz counts under the other, and the other's note
// about sharing it is gone; a file still waiting for its lock then is read
// once when it is free.
void TestProgress::a_shared_result_stays_when_the_file_it_counted_under_goes() {
    const QString beginner = QStringLiteral("beginner");
    const QString first =
        game_file(at(QStringLiteral("pc2.db")),
                  {played(QStringLiteral("Bea"), 20, 1, beginner, QStringLiteral("02 Mar 2025")),
                   played(QStringLiteral("Cai"), 30, 1, beginner, QStringLiteral("03 Mar 2025"))});
    const QString second =
        game_file(at(QStringLiteral("pc1.db")),
                  {played(QStringLiteral("Ali"), 10, 1, beginner, QStringLiteral("01 Mar 2025")),
                   played(QStringLiteral("Bea"), 20, 1, beginner, QStringLiteral("02 Mar 2025"))});
    const QString locked =
        game_file(at(QStringLiteral("pc3.db")),
                  {played(QStringLiteral("Dan"), 40, 1, beginner, QStringLiteral("04 Mar 2025"))});
    auto window = window_on({first});
    Db game = open_db(locked);
    exec(game.get(), "BEGIN EXCLUSIVE");
    window->open_files({second, locked});
    auto* files_view = window->findChild<QTableView*>(QStringLiteral("files"));
    // The state told of a file, and its row, by its path (files not read
    // come first in the list).
    auto row_of = [files_view](const QString& path) {
        const QList<QStringList> rows = told(files_view->model());
        for (int row = 0; row < rows.size(); ++row) {
            if (cell_in(rows.at(row), FilesColumn::file) == path) return row;
        }
        return -1;
    };
    auto state_of = [files_view, &row_of](const QString& path) {
        const int row = row_of(path);
        return row < 0 ? QString() : cell_in(told(files_view->model()).at(row), FilesColumn::state);
    };
    QTRY_VERIFY(state_of(second).contains(QStringLiteral("also in")));
    QTRY_VERIFY(state_of(locked).startsWith(QStringLiteral("Busy.")));
    QCOMPARE(window->class_results().result_count(), 3);

    files_view->setFocus();
    files_view->setCurrentIndex(
        files_view->model()->index(row_of(first), column(FilesColumn::file)));
    QTest::keyClick(files_view, Qt::Key_Delete);
    // Readings under way when a file goes, of that file and of the others,
    // add nothing when they come (they are taken in the event loop, so
    // after the keys): the file opened again and at once taken off again.
    window->open_files({first});
    files_view->setCurrentIndex(
        files_view->model()->index(row_of(first), column(FilesColumn::file)));
    QTest::keyClick(files_view, Qt::Key_Delete);
    QTRY_VERIFY(state_of(locked).startsWith(QStringLiteral("Busy.")));
    // Past the retry the lock had waited for before each file went.
    QTest::qWait(1200);
    exec(game.get(), "ROLLBACK");
    QTRY_VERIFY_WITH_TIMEOUT(!window->loading(), 5000);
    QTest::qWait(1200);  // and nothing comes after
    QCOMPARE(names_in(window->findChild<QTableView*>(QStringLiteral("children"))->model(),
                      ChildrenColumn::name),
             (QStringList{QStringLiteral("Ali"), QStringLiteral("Bea"), QStringLiteral("Dan")}));
    QCOMPARE(window->class_results().result_count(), 3);
    const QList<QStringList> files = told(files_view->model());
    QCOMPARE(files.size(), 2);
    QCOMPARE(cell_in(files.at(0), FilesColumn::state), QStringLiteral("2 results"));
    QCOMPARE(cell_in(files.at(1), FilesColumn::state), QStringLiteral("1 result"));
}

// A name of 100 000 characters, chosen, neither widens the window nor stays
// in its width after another child is chosen; it is shortened in place, whole
// to a screen reader, and in the tool tip as far as a tool tip shows. The window, its title bar
// aside, fits a 1024 x 768 screen.
void TestProgress::a_long_name_leaves_the_window_as_it_is() {
    const QString huge(100000, QLatin1Char('W'));
    const QString beginner = QStringLiteral("beginner");
    const QString file = game_file(
        at(QStringLiteral("names.db")),
        {played(huge, 10, 1, beginner, QStringLiteral("01 Mar 2025")),
         played(QStringLiteral("Ali"), 10, 1, beginner, QStringLiteral("01 Mar 2025")),
         played(QString(150, QChar(0x738B)), 10, 1, beginner, QStringLiteral("01 Mar 2025"))});
    auto window = window_on({file});
    window->resize(1024, 700);
    // The window keeps within its screen (here the offscreen one, 800
    // wide) once shown; the width it settles at must not move after.
    QTest::qWait(600);
    const int width = window->width();
    QVERIFY(width <= 1024);
    auto* title = window->findChild<QLabel*>(QStringLiteral("child_title"));
    // Nor does the name widen the width the window asks for.
    const int asked = window->sizeHint().width();
    for (const QString& name : {huge, QString(150, QChar(0x738B)), QStringLiteral("Ali")}) {
        window->choose_child(name);
        QTest::qWait(20);
        QCOMPARE(window->width(), width);
        QCOMPARE(window->sizeHint().width(), asked);
        QVERIFY(window->minimumSizeHint().width() <= 1024);
        QCOMPARE(title->accessibleName(), name);
        // Shortened, the name is its tooltip (as much of it as a tooltip
        // shows, 300 characters); whole, it needs none.
        const bool shortened = title->text() != name;
        QCOMPARE(shortened, name != QLatin1String("Ali"));
        QCOMPARE(title->toolTip(), shortened ? tooltip_for(name) : QString());
        if (name.size() <= 300) QCOMPARE(title->toolTip().contains(name), shortened);
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <= title->width());
    }
    // 768 less a title bar of up to 40 pixels.
    QVERIFY2(window->minimumSizeHint().height() <= 728,
             qPrintable(QString::number(window->minimumSizeHint().height())));
}

// Every menu command shows its shortcut; no button goes unnamed.
void TestProgress::every_command_shows_its_shortcut() {
    ProgressWindow window;
    QStringList without;
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->shortcut().isEmpty()) without << action->text();
        }
    }
    QCOMPARE(without, QStringList());  // every entry has one
    // The search box's clear button has a name too.
    const auto buttons =
        window.findChild<QLineEdit*>(QStringLiteral("search"))->findChildren<QToolButton*>();
    QVERIFY(!buttons.isEmpty());
    for (const QToolButton* button : buttons) {
        QCOMPARE(button->accessibleName(), QStringLiteral("Clear the search"));
    }
}

// At 1024 x 768 every column caption of the figures and of the class is
// whole (a long one on two lines), and the class's table needs no sideways
// scrolling, which would hide its last columns.
void TestProgress::column_captions_fit_at_1024x768() {
    QList<Row> rows;
    for (const QString& key :
         {QStringLiteral("beginner"), QStringLiteral("intermediate"), QStringLiteral("advance")}) {
        rows << played(QStringLiteral("Chen Wei"), 120, 2, key, QStringLiteral("03 Mar 2025"))
             << played(QStringLiteral("Ali"), 300, 2, key, QStringLiteral("04 Mar 2025"),
                       QStringLiteral("SURRENDER"));
    }
    auto window = window_on({game_file(at(QStringLiteral("pc.db")), rows)});
    window->resize(1024, 768);
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabs"));
    for (const int page : {0, 1}) {
        tabs->setCurrentIndex(page);
        QTest::qWait(50);
        auto* view = window->findChild<QTableView*>(page == 0 ? QStringLiteral("figures")
                                                              : QStringLiteral("class"));
        QVERIFY(view->isVisible());
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        const QHeaderView* header = view->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(view->model()->headerData(column, Qt::Horizontal).toString()));
        }
    }
}

// A child who played every level at every difficulty has twelve sentences,
// more than a window of 1024 x 768 leaves room for beside the chart: the page
// scrolls and each is shown whole, never cut off at the label's foot; with
// two sentences the page fits and does not scroll. Going from one child to
// the other and back, the page is sized for the sentences shown.
void TestProgress::every_sentence_is_shown_whole_at_1024x768() {
    QList<Row> rows;
    for (int level = 1; level <= 4; ++level) {
        for (const QString& key : {QStringLiteral("beginner"), QStringLiteral("intermediate"),
                                   QStringLiteral("advance")}) {
            for (int day = 1; day <= 6; ++day) {
                const QString date =
                    QStringLiteral("%1 Mar 2025").arg(day * 4, 2, 10, QLatin1Char('0'));
                rows << played(QStringLiteral("Aina"), 100 + day * 60, level, key, date)
                     << played(QStringLiteral("Budi"), 400, level, key, date);
                if (level == 1 && key != QLatin1String("advance")) {
                    rows << played(QStringLiteral("Cita"), 200, level, key, date);
                }
            }
        }
    }
    auto window = window_on({game_file(at(QStringLiteral("pc.db")), rows)});
    window->resize(1024, 768);
    auto* sentences = window->findChild<QLabel*>(QStringLiteral("sentences"));
    auto* page_view = window->findChild<QScrollArea*>(QStringLiteral("child_page_view"));
    for (const auto& [child, count, page_scrolls] :
         {std::tuple{QStringLiteral("Aina"), 12, true},
          std::tuple{QStringLiteral("Cita"), 2, false},
          std::tuple{QStringLiteral("Aina"), 12, true}}) {
        window->choose_child(child);
        QTest::qWait(50);
        QVERIFY(sentences->isVisible());
        QCOMPARE(sentences->text().count(QLatin1Char('\n')) + 1, count);
        QVERIFY2(sentences->height() >= sentences->heightForWidth(sentences->width()),
                 qPrintable(QStringLiteral("%1: %2 px of %3")
                                .arg(child)
                                .arg(sentences->height())
                                .arg(sentences->heightForWidth(sentences->width()))));
        QCOMPARE(page_view->verticalScrollBar()->maximum() > 0, page_scrolls);
        QVERIFY(window->findChild<QChartView*>(QStringLiteral("chart"))->height() >= 220);
    }
    // Tab from the sentences down to the figures scrolls them into view.
    window->activateWindow();
    sentences->setFocus();
    auto* figures = window->findChild<QTableView*>(QStringLiteral("figures"));
    for (int step = 0; step < 10 && QApplication::focusWidget() != figures; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), figures);
    QVERIFY(page_view->verticalScrollBar()->value() > 0);
    QVERIFY(!figures->visibleRegion().isEmpty());
}

namespace {

// What a test calls a control the focus is on: its object name, a tab bar by
// its tab widget's, a toolbar button by its text.
QString focus_name() {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return {};
    if (const auto* button = qobject_cast<const QToolButton*>(focus)) return button->text();
    if (focus->objectName() == QLatin1String("qt_tabwidget_tabbar"))
        return focus->parentWidget()->objectName() + QStringLiteral(" tabs");
    return focus->objectName();
}

// The controls Tab (or Shift+Tab) reaches from the focused one, `steps` of them.
QStringList tabbed(int steps, bool back = false) {
    QStringList reached;
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        reached << focus_name();
    }
    return reached;
}

void walk_names(QAccessibleInterface* node, QStringList& unnamed) {
    if (node == nullptr) return;
    const QAccessible::Role role = node->role();
    const bool control = node->state().focusable || node->state().checkable ||
                         role == QAccessible::Button || role == QAccessible::CheckBox;
    const bool part = role == QAccessible::Cell || role == QAccessible::ColumnHeader ||
                      role == QAccessible::RowHeader || role == QAccessible::ListItem;
    if (control && !part && node->text(QAccessible::Name).isEmpty()) {
        unnamed << QStringLiteral("%1 %2").arg(
            node->object() ? QString::fromLatin1(node->object()->metaObject()->className())
                           : QString(),
            node->object() ? node->object()->objectName() : QString());
    }
    for (int i = 0; i < node->childCount(); ++i) walk_names(node->child(i), unnamed);
}

}  // namespace

// Tab goes as the screen reads: the toolbar, the left column top to bottom,
// the right side top to bottom, and round again; what is hidden is passed
// over. Every control a screen reader meets has a name; the window's
// commands reach it from the search box too; its tables sort from the keyboard.
void TestProgress::the_keyboard_goes_as_the_screen_reads() {
    const QString key = QStringLiteral("beginner");
    auto window = window_on(
        {game_file(at(QStringLiteral("pc.db")),
                   {played(QStringLiteral("Ali"), 30, 2, key, QStringLiteral("01 Mar 2025")),
                    played(QStringLiteral("Ali"), 40, 2, key, QStringLiteral("08 Mar 2025")),
                    played(QStringLiteral("Bea"), 50, 1, key, QStringLiteral("02 Mar 2025"))})});
    window->activateWindow();
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("search"));
    search->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), search);
    const QString open = QStringLiteral("Open files…");
    QCOMPARE(tabbed(13),
             (QStringList{QStringLiteral("children"), QStringLiteral("files"),
                          QStringLiteral("tabs tabs"), QStringLiteral("sentences"),
                          QStringLiteral("level"), QStringLiteral("chart"),
                          QStringLiteral("child_tables tabs"), QStringLiteral("figures"), open,
                          QStringLiteral("Child as CSV…"), QStringLiteral("Child's report…"),
                          QStringLiteral("period"), QStringLiteral("search")}));
    QCOMPARE(tabbed(2, true),
             (QStringList{QStringLiteral("period"), QStringLiteral("Child's report…")}));
    // The dates come after the period once shown; the class's controls
    // after the tabs once its page is.
    window->findChild<QComboBox*>(QStringLiteral("period"))->setCurrentIndex(3);
    QTRY_VERIFY(window->findChild<QWidget*>(QStringLiteral("to"))->isVisible());
    window->findChild<QComboBox*>(QStringLiteral("period"))->setFocus();
    // (Tab walks a date's day, month and year before it leaves it.)
    QStringList dates = tabbed(7);
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    QCOMPARE(dates,
             (QStringList{QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("search")}));
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabs"));
    tabs->setCurrentIndex(1);
    tabs->setFocus();
    QCOMPARE(focus_name(), QStringLiteral("tabs tabs"));
    QCOMPARE(tabbed(3), (QStringList{QStringLiteral("grade"), QStringLiteral("class"), open}));

    // A focus mark: a 2 px border in the theme's text colour on the focused
    // control (a table, the chart, the sentences, a button, a drop-down, a
    // date, a tab bar's current tab), none on the others.
    const QList<QWidget*> marked{
        tabs->tabBar(),
        window->findChild<QTabWidget*>(QStringLiteral("child_tables"))->tabBar(),
        window->findChild<QTableView*>(QStringLiteral("children")),
        window->findChild<QTableView*>(QStringLiteral("files")),
        window->findChild<TrendChart*>(QStringLiteral("chart")),
        window->findChild<QLabel*>(QStringLiteral("sentences")),
        window->findChild<QComboBox*>(QStringLiteral("level")),
        window->findChild<QWidget*>(QStringLiteral("from")),
        window->findChild<QToolBar*>(QStringLiteral("tools"))
            ->widgetForAction(
                window->findChild<QToolBar*>(QStringLiteral("tools"))->actions().constFirst())};
    tabs->setCurrentIndex(0);
    for (QWidget* control : marked) {
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        QTest::qWait(20);
        const QImage grabbed = window->grab().toImage();
        for (const QWidget* each : marked) {
            // A tab bar's mark is on its current tab.
            const auto* bar = qobject_cast<const QTabBar*>(each);
            const QRect box = bar != nullptr ? bar->tabRect(bar->currentIndex()) : each->rect();
            const QPoint edge =
                each->mapTo(window.get(), box.topLeft() + QPoint(1, box.height() / 2));
            QCOMPARE(grabbed.pixelColor(edge) == QColor(theme::text), each == control);
        }
    }

    // Inside its mark, the focused tab looks as it does unfocused: the
    // style's own faint frame is not drawn as well. (That frame is drawn
    // only once Tab has moved the focus, as it has here.)
    QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
    for (QWidget* bar : marked.first(2)) {
        const auto* tab_bar = qobject_cast<QTabBar*>(bar);
        const QRect inside = tab_bar->tabRect(tab_bar->currentIndex()).adjusted(2, 2, -2, -2);
        search->setFocus();
        QTRY_VERIFY(search->hasFocus());
        const QImage unfocused = bar->grab(inside).toImage();
        bar->setFocus();
        QTRY_VERIFY(bar->hasFocus());
        QCOMPARE(bar->grab(inside).toImage(), unfocused);
    }

    QStringList unnamed;
    walk_names(QAccessible::queryAccessibleInterface(window.get()), unnamed);
    QCOMPARE(unnamed, QStringList());

    // Sorting: the focused table, by the next column, the previous, the
    // other order; the status line says how. (Over all results: the period
    // reaches the children's list too.)
    window->findChild<QComboBox*>(QStringLiteral("period"))->setCurrentIndex(0);
    auto* class_view = window->findChild<QTableView*>(QStringLiteral("class"));
    class_view->setFocus();
    QTest::keyClick(class_view, Qt::Key_Period, Qt::ControlModifier);
    QCOMPARE(class_view->horizontalHeader()->sortIndicatorSection(), 1);  // Grade
    tabs->setCurrentIndex(0);
    auto* children = window->findChild<QTableView*>(QStringLiteral("children"));
    children->setFocus();
    QCOMPARE(names_in(children->model(), ChildrenColumn::name),
             (QStringList{QStringLiteral("Ali"), QStringLiteral("Bea")}));
    QTest::keyClick(children, Qt::Key_Period, Qt::ControlModifier);  // by quizzes, 1 then 2
    QCOMPARE(names_in(children->model(), ChildrenColumn::name),
             (QStringList{QStringLiteral("Bea"), QStringLiteral("Ali")}));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Children sorted by Quizzes, ascending"));
    QTest::keyClick(children, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(names_in(children->model(), ChildrenColumn::name),
             (QStringList{QStringLiteral("Ali"), QStringLiteral("Bea")}));
    QCOMPARE(children->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QTest::keyClick(children, Qt::Key_Comma, Qt::ControlModifier);
    QCOMPARE(children->horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(children->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(class_view->horizontalHeader()->sortIndicatorSection(), 1);  // left as it was

    // Ctrl+E from the search box exports the child: the window's command
    // comes before the line edit's own key bindings.
    QAction* export_child = nullptr;
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+E"))) export_child = action;
    }
    QVERIFY(export_child != nullptr);
    // Ctrl+E is a line edit's "end of line" only where the desktop's key
    // bindings say so, and the offscreen platform's do not; Ctrl+Z is its
    // "undo" everywhere, so a window command on it shows the same order.
    QAction undo_like(window.get());
    undo_like.setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    window->addAction(&undo_like);
    QSignalSpy taken(&undo_like, &QAction::triggered);
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(taken.count(), 1);
    QSignalSpy exported(export_child, &QAction::triggered);
    search->setFocus();
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    closer.start(50);
    QTest::keyClick(search, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(exported.count(), 1);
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
    QTRY_VERIFY(files->index(0, column(FilesColumn::state))
                    .data(Qt::AccessibleTextRole)
                    .toString()
                    .startsWith(QStringLiteral("State: Busy.")));
    // The window answers input meanwhile.
    auto* search = window.findChild<QLineEdit*>(QStringLiteral("search"));
    QTest::keyClicks(search, QStringLiteral("ca"));
    QCOMPARE(search->text(), QStringLiteral("ca"));
    QVERIFY(window.loading());

    exec(game.get(), "ROLLBACK");
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 5000);
    QCOMPARE(files->index(0, column(FilesColumn::state)).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("State: 1 result"));
    QCOMPARE(names_in(window.findChild<QTableView*>(QStringLiteral("children"))->model(),
                      ChildrenColumn::name),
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
                              ->index(0, column(FilesColumn::state))
                              .data(Qt::AccessibleTextRole)
                              .toString();
    QVERIFY2(
        state.startsWith(QStringLiteral("State: The file \"%1\" was left half-saved").arg(copy)),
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
    QCOMPARE(names_in(children, ChildrenColumn::name), (QStringList{QString(), markup, with_nul}));

    // Stored names are data, never markup: neither in the child's title nor in
    // a cell's tool tip may "<b>" turn into bold.
    window->choose_child(markup);
    auto* title = window->findChild<QLabel*>(QStringLiteral("child_title"));
    QCOMPARE(title->text(), markup);
    QVERIFY(title->sizeHint().width() >= title->fontMetrics().horizontalAdvance(markup));
    const QString tip =
        children->index(1, column(ChildrenColumn::name)).data(Qt::ToolTipRole).toString();
    QTextDocument tip_shown;
    if (Qt::mightBeRichText(tip)) {
        tip_shown.setHtml(tip);
    } else {
        tip_shown.setPlainText(tip);
    }
    QCOMPARE(tip_shown.toPlainText(), markup);

    // Only the row the game could have written counts, in the figures as in
    // the sentences and the chart: the others have a text score, an unknown
    // difficulty, an unreadable date or level 9.
    window->choose_child(with_nul);
    check_rows(window->findChild<QTableView*>(QStringLiteral("figures"))->model(), every_figure,
               {{QStringLiteral("1"), QStringLiteral("Beginner"), QStringLiteral("1"),
                 QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("0")}});
    auto* chart_view = window->findChild<QChartView*>(QStringLiteral("chart"));
    QCOMPARE(window->trends().size(), 1);
    auto points_of = [chart_view](const QString& name) {
        QList<QPointF> points;
        for (QAbstractSeries* series : chart_view->chart()->series()) {
            if (series->name() == name) points << qobject_cast<QXYSeries*>(series)->points();
        }
        return points;
    };
    QCOMPARE(points_of(QStringLiteral("Finished quiz")).size(), 1);
    QCOMPARE(points_of(QStringLiteral("Finished quiz")).first().y(), 10.0);

    // A row with no values at all is a child without a name, shown as "-".
    window->choose_child(QString());
    QCOMPARE(window->findChild<QTableView*>(QStringLiteral("figures"))->model()->rowCount(), 0);
    QVERIFY(window->trends().isEmpty());
    for (QAbstractSeries* series : chart_view->chart()->series()) {
        QCOMPARE(qobject_cast<QXYSeries*>(series)->count(), 0);
    }
}

// The figures count what the sentences count: a level stored as 2.0 or as
// the text "2" is not one the game writes, and is left out of both; of the
// rest, (10 + 40) / 2.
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
    check_rows(window->findChild<QTableView*>(QStringLiteral("figures"))->model(), every_figure,
               {{QStringLiteral("2"), QStringLiteral("Beginner"), QStringLiteral("2"),
                 QStringLiteral("40"), QStringLiteral("25"), QStringLiteral("0")}});
    QCOMPARE(window->trends().size(), 1);
    QCOMPARE(window->trends().first().finished, 2);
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
    QCOMPARE(window->class_results().result_count(), 1);
    const StoredResult& dara = window->class_results().result(0);
    QCOMPARE(std::get<QString>(dara.name), QStringLiteral("Dara"));
    QCOMPARE(std::get<qint64>(dara.score), 77);
    QVERIFY(std::holds_alternative<std::monostate>(dara.level));
    QVERIFY(std::holds_alternative<std::monostate>(dara.difficulty));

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
    QCOMPARE(wide_window->class_results().result_count(), 1);
    const StoredResult& wide_dara = wide_window->class_results().result(0);
    QCOMPARE(std::get<QString>(wide_dara.name), name);
    QCOMPARE(std::get<QString>(wide_dara.date_stamp), QStringLiteral("01 Feb 2024"));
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
    QCOMPARE(names_in(view->model(), ChildrenColumn::name),
             (QStringList{QStringLiteral("Alan"), QStringLiteral("Ben"), QStringLiteral("Sally"),
                          QStringLiteral("zoe")}));
    view->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    QCOMPARE(names_in(view->model(), ChildrenColumn::name),
             (QStringList{QStringLiteral("Alan"), QStringLiteral("zoe"), QStringLiteral("Sally"),
                          QStringLiteral("Ben")}));
    view->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
    QCOMPARE(names_in(view->model(), ChildrenColumn::name),
             (QStringList{QStringLiteral("Ben"), QStringLiteral("Sally"), QStringLiteral("Alan"),
                          QStringLiteral("zoe")}));

    QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("search")), QStringLiteral("AL"));
    QCOMPARE(names_in(view->model(), ChildrenColumn::name),
             (QStringList{QStringLiteral("Sally"), QStringLiteral("Alan")}));
    // The class view follows the search (Sally's 0 and 1 average 0.5, well
    // below the median 3.25 of 0, 0.5, 6 and 7).
    window->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    QCOMPARE(names_in(window->findChild<QTableView*>(QStringLiteral("class"))->model(),
                      ClassColumn::name),
             (QStringList{QStringLiteral("Alan"), QStringLiteral("▼ Sally")}));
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
    const qsizetype file_field = child_records.first().indexOf(QStringLiteral("file"));
    QCOMPARE(child_records.at(1).value(file_field), first);
    QCOMPARE(child_records.at(2).value(file_field), second);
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

// Every series of a chart, on the window's dark plot and on paper: a WCAG
// contrast of 3 or more against the background, and told apart from each
// other by lightness alone (a contrast of 1.5 or more), as a black-and-white
// printout shows them. The window's chart is drawn in the screen's colours.
void TestProgress::chart_colours_stand_apart_in_grey_too() {
    for (const ChartPalette& palette : {screen_palette(), print_palette()}) {
        const QList<QColor> series{palette.average, palette.finished, palette.given_up};
        for (qsizetype i = 0; i < series.size(); ++i) {
            QVERIFY2(contrast_ratio(series.at(i), palette.background) >= 3.0,
                     qPrintable(series.at(i).name()));
            for (qsizetype j = i + 1; j < series.size(); ++j) {
                QVERIFY2(contrast_ratio(series.at(i), series.at(j)) >= 1.5,
                         qPrintable(series.at(i).name() + QLatin1Char(' ') + series.at(j).name()));
            }
        }
    }
    // The measure itself: black on white is 21, a colour against itself 1.
    QCOMPARE(contrast_ratio(Qt::black, Qt::white), 21.0);
    QCOMPARE(contrast_ratio(QColor(QStringLiteral("#767676")), Qt::white) >= 4.5, true);

    ClassResults results;
    QList<StoredResult> played_here;
    for (int day = 1; day <= 3; ++day) {
        StoredResult quiz;
        quiz.name = QStringLiteral("Ali");
        quiz.score = qint64{100} * day;
        quiz.level = qint64{1};
        quiz.difficulty = QStringLiteral("beginner");
        quiz.date_stamp = QStringLiteral("0%1 Mar 2025").arg(day);
        quiz.status = day == 2 ? QStringLiteral("SURRENDER") : QStringLiteral("FINISHED");
        played_here << quiz;
    }
    results.add(played_here);
    const Trend trend = trends_of(results, results.children().first(), Period{}, {}).first();
    TrendChart view;
    view.show_trend(&trend, trend.sentence);
    const ChartPalette screen = screen_palette();
    QMap<QString, QColor> colours;
    for (QAbstractSeries* series : view.chart()->series()) {
        auto* points = qobject_cast<QXYSeries*>(series);
        colours[series->name()] = qobject_cast<QScatterSeries*>(series) != nullptr
                                      ? points->color()
                                      : points->pen().color();
    }
    QCOMPARE(colours.value(QStringLiteral("Average per week")), screen.average);
    QCOMPARE(colours.value(QStringLiteral("Finished quiz")), screen.finished);
    QCOMPARE(colours.value(QStringLiteral("Quiz given up")), screen.given_up);
    QCOMPARE(view.chart()->plotAreaBackgroundBrush().color(), screen.background);
}

void TestProgress::chart_dates_are_never_repeated_nor_points_cut_data() {
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("labels");
    // The plot reaches a day (or 4 % of the span) beyond the first and last
    // point (a week's or month's middle counts as one); labels go at every
    // Monday or first of a month inside, every n-th when more than six.
    // One day: Monday 01 Dec once, not "01 Dec" three times.
    QTest::newRow("one day") << QStringList{QStringLiteral("01 Dec 2025")}
                             << QStringList{QStringLiteral("01 Dec")};
    QTest::newRow("three days") << QStringList{QStringLiteral("01 Dec 2025"),
                                               QStringLiteral("03 Dec 2025")}
                                << QStringList{QStringLiteral("01 Dec")};
    QTest::newRow("ten weeks") << QStringList{QStringLiteral("01 Oct 2025"),
                                              QStringLiteral("10 Dec 2025")}
                               << QStringList{QStringLiteral("29 Sep"), QStringLiteral("13 Oct"),
                                              QStringLiteral("27 Oct"), QStringLiteral("10 Nov"),
                                              QStringLiteral("24 Nov"), QStringLiteral("08 Dec")};
    QTest::newRow("across a new year")
        << QStringList{QStringLiteral("20 Dec 2025"), QStringLiteral("10 Jan 2026")}
        << QStringList{QStringLiteral("22 Dec 25"), QStringLiteral("29 Dec 25"),
                       QStringLiteral("05 Jan 26"), QStringLiteral("12 Jan 26")};
    QTest::newRow("two years, by month")
        << QStringList{QStringLiteral("15 Jan 2024"), QStringLiteral("15 Dec 2025")}
        << QStringList{QStringLiteral("Jan 2024"), QStringLiteral("Jun 2024"),
                       QStringLiteral("Nov 2024"), QStringLiteral("Apr 2025"),
                       QStringLiteral("Sep 2025")};
}

void TestProgress::the_average_is_marked_while_its_marks_stand_apart_data() {
    QTest::addColumn<int>("months");
    QTest::addColumn<bool>("marked");
    QTest::newRow("150 months") << 150 << true;
    QTest::newRow("151 months") << 151 << false;
}

namespace {

// Ali's quizzes at level 1, beginner, one on the 15th of each of `months`
// months from `first`: `score_in` gives a month's score, or nothing for a
// month without a quiz.
QList<StoredResult> monthly_quizzes(QDate first, int months,
                                    const std::function<std::optional<qint64>(int)>& score_in,
                                    bool given_up = false) {
    QList<StoredResult> played;
    for (int month = 0; month < months; ++month) {
        const std::optional<qint64> score = score_in(month);
        if (!score) continue;
        StoredResult quiz;
        quiz.name = QStringLiteral("Ali");
        quiz.score = *score;
        quiz.level = qint64{1};
        quiz.difficulty = QStringLiteral("beginner");
        quiz.date_stamp = first.addMonths(month).toString(QStringLiteral("dd MMM yyyy"));
        quiz.time_stamp = QStringLiteral("10:00");
        quiz.status = given_up ? QStringLiteral("SURRENDER") : QStringLiteral("FINISHED");
        played << quiz;
    }
    return played;
}

}  // namespace

// One finished quiz a month: the average's line has a mark on each month up
// to most_average_marks of them, and none beyond.
void TestProgress::the_average_is_marked_while_its_marks_stand_apart() {
    QFETCH(int, months);
    QFETCH(bool, marked);
    ClassResults results;
    results.add(monthly_quizzes(QDate(2010, 1, 15), months, [](int) { return 300; }));
    const Trend trend = trends_of(results, results.children().first(), Period{}, {}).first();
    QCOMPARE(trend.steps.size(), months);
    std::unique_ptr<QChart> chart(make_trend_chart(trend, screen_palette(), QFont()));
    auto* average = qobject_cast<QLineSeries*>(chart->series().first());
    QVERIFY(average != nullptr);
    QCOMPARE(average->points().size(), months);
    QCOMPARE(average->pointsVisible(), marked);
}

// A quiz given up every month for 80 years but for a stretch of 20: the
// marks of the months given up are spread over the axis, at most
// most_given_up_marks of them, from the first month to the last, and none
// falls in the stretch without one.
void TestProgress::months_given_up_are_marked_at_most_so_often() {
    const QDate first(1950, 1, 15);
    const int quiet_from = 480;
    const int quiet_to = 720;  // months [quiet_from, quiet_to) have none
    ClassResults results;
    results.add(monthly_quizzes(
        first, 960,
        [](int month) -> std::optional<qint64> {
            if (month >= quiet_from && month < quiet_to) return std::nullopt;
            return 0;
        },
        true));
    const Trend trend = trends_of(results, results.children().first(), Period{}, {}).first();
    QCOMPARE(trend.step, Trend::Step::month);
    std::unique_ptr<QChart> chart(make_trend_chart(trend, screen_palette(), QFont()));
    QXYSeries* marks = nullptr;
    for (QAbstractSeries* series : chart->series()) {
        if (series->name() == QLatin1String("Month with a quiz given up")) {
            marks = qobject_cast<QXYSeries*>(series);
        }
    }
    QVERIFY(marks != nullptr);
    const QList<QPointF> points = marks->points();
    QVERIFY(points.size() > most_given_up_marks / 2);
    QVERIFY(points.size() <= most_given_up_marks);
    const QDate first_month = trend.steps.first().start;
    QVERIFY(points.first().x() >= static_cast<double>(first_month.toJulianDay()));
    QVERIFY(points.first().x() < static_cast<double>(first_month.addMonths(1).toJulianDay()));
    const QDate last_month = trend.steps.last().start;
    QVERIFY(static_cast<double>(last_month.toJulianDay()) - points.last().x() < 400);
    const double quiet_start = static_cast<double>(first.addMonths(quiet_from).toJulianDay());
    const double quiet_end = static_cast<double>(first.addMonths(quiet_to - 1).toJulianDay());
    for (const QPointF& point : points) {
        QVERIFY2(point.x() < quiet_start || point.x() > quiet_end,
                 qPrintable(QStringLiteral("a mark at day %1").arg(point.x())));
    }
}

// One finished quiz a month for 250 years, all of 300 but one high and one
// low: the average's line keeps at most two points a column of the time axis,
// the high and the low among them.
void TestProgress::a_long_average_keeps_its_peaks_in_fewer_points() {
    const int months = 3000;
    ClassResults results;
    results.add(monthly_quizzes(QDate(1770, 1, 15), months, [](int month) {
        return month == 1234 ? 550 : month == 2000 ? 10 : 300;
    }));
    const Trend trend = trends_of(results, results.children().first(), Period{}, {}).first();
    QCOMPARE(trend.steps.size(), months);
    std::unique_ptr<QChart> chart(make_trend_chart(trend, screen_palette(), QFont()));
    auto* average = qobject_cast<QLineSeries*>(chart->series().first());
    QVERIFY(average != nullptr);
    const QList<QPointF> points = average->points();
    QVERIFY(points.size() <= qsizetype{2} * most_line_columns);
    QVERIFY(points.size() >= most_line_columns / 2);
    auto has_score = [&points](double score) {
        return std::any_of(points.cbegin(), points.cend(),
                           [score](const QPointF& point) { return point.y() == score; });
    };
    QVERIFY(has_score(550));
    QVERIFY(has_score(10));
    QVERIFY(std::is_sorted(points.cbegin(), points.cend(),
                           [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
}

// Labels fall on the starts of weeks or months, each another day; every
// point, the floor's given-up marks too, lies inside the plot with room.
void TestProgress::chart_dates_are_never_repeated_nor_points_cut() {
    QFETCH(QStringList, dates);
    QFETCH(QStringList, labels);
    QList<StoredResult> played_here;
    for (const QString& date : dates) {
        for (const char* status : {"FINISHED", "SURRENDER"}) {
            StoredResult quiz;
            quiz.name = QStringLiteral("Ali");
            quiz.score = qint64{640};
            quiz.level = qint64{1};
            quiz.difficulty = QStringLiteral("beginner");
            quiz.date_stamp = date;
            quiz.time_stamp = QStringLiteral("23:59");
            quiz.status = QLatin1String(status);
            played_here << quiz;
        }
    }
    ClassResults results;
    results.add(played_here);
    const Trend trend = trends_of(results, results.children().first(), Period{}, {}).first();
    std::unique_ptr<QChart> chart(make_trend_chart(trend, screen_palette(), QFont()));
    auto* time_axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).first());
    auto* score_axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    QCOMPARE(time_axis->categoriesLabels(), labels);
    const double day_room = std::min(1.0, (time_axis->max() - time_axis->min()) * 0.03);
    const double score_room = (score_axis->max() - score_axis->min()) * 0.03;
    for (QAbstractSeries* series : chart->series()) {
        for (const QPointF& point : qobject_cast<QXYSeries*>(series)->points()) {
            QVERIFY(point.x() - time_axis->min() >= day_room);
            QVERIFY(time_axis->max() - point.x() >= day_room);
            QVERIFY(point.y() - score_axis->min() >= score_room);
            QVERIFY(score_axis->max() - point.y() >= score_room);
        }
    }
}

// The arrow keys walk the chart's weeks, each told in the words of its
// data table; Home and End go to the first and the last.
void TestProgress::chart_points_are_told_from_the_keyboard() {
    const QString inter = QStringLiteral("intermediate");
    const QString file =
        game_file(at(QStringLiteral("pc.db")),
                  {played(QStringLiteral("Ali"), 10, 2, inter, QStringLiteral("01 Mar 2025")),
                   played(QStringLiteral("Ali"), 20, 2, inter, QStringLiteral("02 Mar 2025")),
                   played(QStringLiteral("Ali"), 30, 2, inter, QStringLiteral("03 Mar 2025"),
                          QStringLiteral("SURRENDER")),
                   played(QStringLiteral("Ali"), 40, 2, inter, QStringLiteral("04 Mar 2025"))});
    auto window = window_on({file});
    window->activateWindow();
    auto* chart = window->findChild<TrendChart*>(QStringLiteral("chart"));
    auto* told = window->findChild<QLabel*>(QStringLiteral("point"));
    chart->setFocus();
    QTRY_VERIFY(chart->hasFocus());
    const QString last = QStringLiteral(
        "Week of 03 Mar 2025: average 40 of 1 finished quiz, 1 "
        "given up");
    const QString first = QStringLiteral("Week of 24 Feb 2025: average 15 of 2 finished quizzes");
    QCOMPARE(told->text(), last);  // where the keyboard comes in
    QTest::keyClick(chart, Qt::Key_Left);
    QCOMPARE(told->text(), first);
    // and so does a screen reader
    QCOMPARE(QAccessible::queryAccessibleInterface(told)->text(QAccessible::Name), first);
    QTest::keyClick(chart, Qt::Key_Left);  // stays on the first
    QCOMPARE(told->text(), first);
    QTest::keyClick(chart, Qt::Key_End);
    QCOMPARE(told->text(), last);
    QCOMPARE(chart->current_step(), 1);

    // A click on the legend's dot hides the finished quizzes, its entry
    // kept but dimmed; a second click shows them again. Key 3 (the third
    // entry: average, given up, finished) does the same.
    QAbstractSeries* finished = nullptr;
    for (QAbstractSeries* series : chart->chart()->series()) {
        if (series->name() == QLatin1String("Finished quiz")) finished = series;
    }
    QVERIFY(finished != nullptr);
    QLegendMarker* entry = chart->chart()->legend()->markers(finished).first();
    const QColor dot = screen_palette().finished;
    // Where the legend draws the dot: its pixels of that colour.
    auto dot_at = [&] {
        QLegend* legend = chart->chart()->legend();
        const QRect area = chart->mapFromScene(legend->mapToScene(legend->rect())).boundingRect();
        const QImage drawn = chart->viewport()->grab().toImage();
        QPoint sum;
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (drawn.valid(x, y) && drawn.pixelColor(x, y) == dot) {
                    sum += QPoint(x, y);
                    ++found;
                }
            }
        }
        return found > 0 ? sum / found : QPoint(-1, -1);
    };
    const QPoint on_dot = dot_at();
    QVERIFY(on_dot.x() >= 0);
    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, on_dot);
    QTRY_VERIFY(!finished->isVisible());
    QVERIFY(entry->isVisible());
    QVERIFY(entry->labelBrush().color().alphaF() < 0.5);
    QCOMPARE(told->text(), QStringLiteral("Finished quiz: hidden"));
    QCOMPARE(QAccessible::queryAccessibleInterface(told)->text(QAccessible::Name),
             QStringLiteral("Finished quiz: hidden"));
    QCOMPARE(dot_at(), QPoint(-1, -1));  // drawn dimmed, not in its own colour
    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, on_dot);
    QTRY_VERIFY(finished->isVisible());
    QCOMPARE(entry->labelBrush().color().alphaF(), 1.0);
    QCOMPARE(qobject_cast<QXYSeries*>(finished)->color(), dot);
    QCOMPARE(told->text(), QStringLiteral("Finished quiz: shown"));
    QTest::keyClick(chart, Qt::Key_3);
    QVERIFY(!finished->isVisible());
    QTest::keyClick(chart, Qt::Key_3);
    QVERIFY(finished->isVisible());
}

// The child's report and the class's say the same sentences and figures as
// the window, over the period chosen, on one A4 page; a file still locked is
// named in both as left out.
void TestProgress::reports_say_the_answers_and_name_what_is_left_out() {
    const QString beginner = QStringLiteral("beginner");
    QList<Row> rows;
    // Ali: week of 03 Mar (180, 200) to week of 07 Apr (300, 320), two
    // given up; Bea and Cai: steady around 400 at the same level.
    const QStringList ali{QStringLiteral("03 Mar 2025"), QStringLiteral("04 Mar 2025"),
                          QStringLiteral("19 Mar 2025"), QStringLiteral("07 Apr 2025"),
                          QStringLiteral("08 Apr 2025"), QStringLiteral("09 Apr 2025"),
                          QStringLiteral("10 Apr 2025")};
    const QList<int> ali_scores{180, 200, 250, 300, 20, 320, 20};
    for (int i = 0; i < ali.size(); ++i) {
        rows << played(
            QStringLiteral("Ali"), ali_scores.at(i), 2, beginner, ali.at(i),
            ali_scores.at(i) == 20 ? QStringLiteral("SURRENDER") : QStringLiteral("FINISHED"));
    }
    for (const QString& name : {QStringLiteral("Bea"), QStringLiteral("Cai")}) {
        for (int day = 3; day <= 9; ++day) {
            rows << played(name, 400 + day, 2, beginner,
                           QStringLiteral("%1 Apr 2025").arg(day, 2, 10, QLatin1Char('0')));
        }
    }
    const QString file = game_file(at(QStringLiteral("pc1.db")), rows);
    const QString locked =
        game_file(at(QStringLiteral("pc2.db")),
                  {played(QStringLiteral("Dan"), 12, 1, beginner, QStringLiteral("04 Mar 2025"))});
    Db game = open_db(locked);
    exec(game.get(), "BEGIN EXCLUSIVE");

    remember_files();
    ProgressWindow window;
    window.set_today(QDate(2025, 4, 15));
    window.open_files({file, locked});
    window.show();
    // The tables follow a moment later while a file is still locked.
    QTRY_COMPARE(window.findChild<QTableView*>(QStringLiteral("children"))->model()->rowCount(), 3);
    window.choose_child(QStringLiteral("Ali"));

    const ChildReport child = window.child_report_now();
    QCOMPARE(child.name, QStringLiteral("Ali"));
    QCOMPARE(child.grade, QStringLiteral("Darjah 3"));
    QCOMPARE(child.period, QStringLiteral("All results"));
    QCOMPARE(child.trends.size(), 1);
    QCOMPARE(child.trends.first().sentence,
             QStringLiteral("Level 2 · Beginner: too few quizzes to tell yet, 5 finished, average "
                            "250, 2 quizzes given up; well below the class: recent average 250, "
                            "class median 407, out of 550"));
    QCOMPARE(child.trends.first().sentence,
             window.findChild<QLabel*>(QStringLiteral("sentences"))->text());
    const QString locked_named = QStringLiteral(
        "The file pc2.db was locked by another program: quizzes stored there are not in this "
        "report");
    QCOMPARE(child.left_out, QStringList{locked_named});

    // The class: Ali's last five finished (200, 250, 300, 320, and 180 before
    // them) average 250 against a median of 407 (Bea 407, Cai 407, Ali 250):
    // well below. Bea's last five are 405..409, 407.
    const ClassReport whole = window.class_report_now();
    QCOMPARE(whole.left_out, QStringList{locked_named});
    QCOMPARE(whole.rows.size(), 3);
    QCOMPARE(whole.rows.at(0).name, QStringLiteral("Ali"));
    QCOMPARE(whole.rows.at(0).recent_average.value_or(-1), 250.0);
    QCOMPARE(whole.rows.at(0).class_median.value_or(-1), 407.0);
    QCOMPARE(whole.rows.at(0).given_up, 2);
    QVERIFY(whole.rows.at(0).well_below);
    QVERIFY(!whole.rows.at(1).well_below);

    // The period reaches the reports: the last 4 weeks (18 Mar to 15 Apr)
    // leave Ali's first week out.
    Period weeks;
    weeks.kind = Period::Kind::last_four_weeks;
    window.set_period(weeks);
    // (250 + 300 + 320) / 3.
    QCOMPARE(window.child_report_now().trends.first().average.value_or(-1), 290.0);
    QCOMPARE(window.child_report_now().period,
             QStringLiteral("Last 4 weeks (19 Mar 2025 to 15 Apr 2025)"));
    // and the children's list: Ali played 5 times in those weeks, Bea 7.
    const QStringList first_child =
        shown(window.findChild<QTableView*>(QStringLiteral("children"))->model()).first();
    QCOMPARE(cell_in(first_child, ChildrenColumn::name), QStringLiteral("Ali"));
    QCOMPARE(cell_in(first_child, ChildrenColumn::quizzes), QStringLiteral("5"));
    QCOMPARE(cell_in(first_child, ChildrenColumn::last_played), QStringLiteral("10 Apr 2025"));
    window.set_period(Period{});

    // Drawn to PDF: one A4 page each.
    for (const bool whole_class : {false, true}) {
        const QString pdf =
            dir->filePath(whole_class ? QStringLiteral("class.pdf") : QStringLiteral("child.pdf"));
        QCOMPARE(whole_class ? window.save_class_report(pdf) : window.save_child_report(pdf),
                 QString());
        QFile in(pdf);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                     bytes.count("/Type /Page/") + bytes.count("/Type /Page>"),
                 1);
        QVERIFY(bytes.contains("/MediaBox [0 0 595.000000 842.000000]"));  // A4 in points
        const QString folder = qEnvironmentVariable("ZELVARO_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QFile::remove(folder + QLatin1Char('/') + QFileInfo(pdf).fileName());
            QVERIFY(QFile::copy(pdf, folder + QLatin1Char('/') + QFileInfo(pdf).fileName()));
        }
        QFile::remove(pdf);
    }
    exec(game.get(), "ROLLBACK");
    game.reset();
}

// A class of 40 children, three levels each, goes on to further pages; a
// name with an emoji is drawn as a picture, since a PDF keeps the colour
// emoji font without outlines and would show nothing there.
void TestProgress::a_long_class_report_takes_pages_and_keeps_every_name() {
    auto draw = [](const QString& last_name, int& pages) {
        QList<StoredResult> played_here;
        for (int k = 0; k < 40; ++k) {
            for (int level = 1; level <= 3; ++level) {
                StoredResult quiz;
                quiz.name = k == 39 ? last_name : QStringLiteral("Child %1").arg(k);
                quiz.score = qint64{300};
                quiz.level = qint64{level};
                quiz.difficulty = QStringLiteral("beginner");
                quiz.date_stamp = QStringLiteral("03 Mar 2025");
                quiz.status = QStringLiteral("FINISHED");
                played_here << quiz;
            }
        }
        ClassResults results;
        results.add(played_here);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(300);
            pages = draw_report(writer, class_report(results, Period{}, QDate(2025, 3, 10)));
        }
        return buffer.data();
    };
    int pages = 0;
    const QByteArray plain = draw(QStringLiteral("Zara"), pages);
    QCOMPARE(pages, 3);  // 120 rows
    QCOMPARE(plain.count("/Type /Page\n") + plain.count("/Type /Page\r") +
                 plain.count("/Type /Page/") + plain.count("/Type /Page>"),
             3);
    QCOMPARE(plain.count("/Subtype /Image"), 0);
    const QByteArray fox = draw(QStringLiteral("Zara 🦊"), pages);
    QVERIFY(fox.count("/Subtype /Image") > 0);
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
        const int score = 150 + day * 12 - (day % 4) * 25;
        home_rows << played(QStringLiteral("Dara 🦊"), score, 1 + day % 2, keys.at(day % 3),
                            QStringLiteral("%1 May 2025").arg(1 + day, 2, 10, QLatin1Char('0')));
    }
    game_file(home, home_rows);
    // A name longer than the child's page is wide: shortened in its title.
    const QString dara = QStringLiteral("Dara 🦊");
    const QString long_name = QStringLiteral(
        "Nur Aisyah binti Mohamad Firdaus Abdullah Rahman bin Haji Ahmad Zainal Abidin "
        "Al-Hafiz 🦊 Lim");
    const QString long_file = at(QStringLiteral("long.db"));
    QList<Row> long_rows;
    for (int day = 0; day < 12; ++day) {
        long_rows << played(long_name, 200 + day * 15, 1, keys.at(day % 3),
                            QStringLiteral("%1 Jun 2025").arg(1 + day, 2, 10, QLatin1Char('0')));
    }
    game_file(long_file, long_rows);

    struct Shot {
        QString name;
        QStringList files;
        QSize size;
        bool class_tab;
        QString child;
    };
    const QList<Shot> shots{
        {QStringLiteral("progress_one_file_1920x1080"), {home}, {1920, 1080}, false, dara},
        {QStringLiteral("progress_one_file_1024x768"), {home}, {1024, 768}, false, dara},
        {QStringLiteral("progress_class_1920x1080"), class_files, {1920, 1080}, false, dara},
        {QStringLiteral("progress_class_1024x768"), class_files, {1024, 768}, false, dara},
        {QStringLiteral("progress_class_view_1024x768"), class_files, {1024, 768}, true, dara},
        {QStringLiteral("progress_long_name_1024x768"), {long_file}, {1024, 768}, false, long_name},
    };
    for (const Shot& shot : shots) {
        auto window = window_on(shot.files);
        // The window checks half a second after it is shown that it fits its
        // screen (offscreen, 800 x 800) and shrinks to it: the shot's size is
        // set after that check, or a slow run has it shrink the shot.
        QTest::qWait(600);
        window->resize(shot.size);
        window->choose_child(shot.child);
        if (shot.class_tab) {
            window->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
        }
        QTest::qWait(50);
        const QImage image = window->grab().toImage();
        QCOMPARE(image.size(), shot.size);
        QVERIFY(image.save(folder + QLatin1Char('/') + shot.name + QStringLiteral(".png")));
        if (shot.name == QLatin1String("progress_class_1920x1080")) {
            // The reports, to be looked at as PDF or made into pictures.
            QCOMPARE(window->save_child_report(folder + QStringLiteral("/report_child.pdf")),
                     QString());
            QCOMPARE(window->save_class_report(folder + QStringLiteral("/report_class.pdf")),
                     QString());
        }
    }

    // A class of 35 over three PCs, its report over several pages: long and
    // odd names, grades 1 to 6, some children struggling, give-ups, one
    // registered child who never played.
    QList<Row> pcs[3];
    for (int k = 0; k < 35; ++k) {
        QString name = QStringLiteral("Child %1").arg(k + 1, 2, 10, QLatin1Char('0'));
        if (k == 3) name = QStringLiteral("Nur Aisyah binti Mohamad Firdaus Abdullah Rahman");
        if (k == 7) name = QStringLiteral("W") + QString(150, QLatin1Char('m'));
        if (k == 11) name = QStringLiteral("<b>Tag</b> & \"Quote\"");
        if (k == 15) name = QStringLiteral("Dara 🦊");
        if (k == 20) name = QStringLiteral("Lim 林美玲");
        const int levels = 1 + k % 4;
        for (int day = 0; day < 24; ++day) {
            const int level = 1 + day % levels;
            const bool struggling = k % 9 == 4;
            const int score = (struggling ? 150 : 300) + day * 6 + (k * 31 + day * 17) % 80;
            const bool gave_up = (day + k) % (struggling ? 3 : 11) == 0;
            Row row = played(name, score, level, keys.at((k + level) % 3),
                             QStringLiteral("%1 %2 2025")
                                 .arg(1 + (day * 5 + k) % 28, 2, 10, QLatin1Char('0'))
                                 .arg(months.at(day / 6)),
                             gave_up ? QStringLiteral("SURRENDER") : QStringLiteral("FINISHED"));
            row.age = 7 + k % 6;
            pcs[k % 3] << row;
        }
    }
    QStringList thirty_five;
    for (int pc = 0; pc < 3; ++pc) {
        thirty_five << game_file(at(QStringLiteral("class35_pc%1.db").arg(pc + 1)), pcs[pc]);
    }
    Db first_pc = open_db(thirty_five.first());
    exec(first_pc.get(),
         "INSERT INTO players (name, age, grade) VALUES ('Zed never played', 8, NULL)");
    first_pc.reset();
    auto window = window_on(thirty_five);
    QCOMPARE(window->save_class_report(folder + QStringLiteral("/report_class_35.pdf")), QString());
    window->choose_child(QStringLiteral("W") + QString(150, QLatin1Char('m')));
    QCOMPARE(window->save_child_report(folder + QStringLiteral("/report_child_long_name.pdf")),
             QString());
}

QTEST_MAIN(TestProgress)
#include "test_progress.moc"
