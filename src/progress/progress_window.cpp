// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/progress_window.h"

#include "app/theme.h"
#include "progress/csv_export.h"
#include "progress/table_model.h"
#include "quiz/difficulty.h"
#include "text/capitalised.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGraphicsLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <tuple>

namespace {

// A locked file is tried again this often.
constexpr int busy_retry_ms = 1000;
// Beyond this many points a line is drawn without a mark on each point.
constexpr int most_marked_points = 150;
// The width of a chart's lines, in pixels.
constexpr double line_width = 2.5;

const QString dash = QStringLiteral("-");
const QColor grid_colour(QStringLiteral("#4A4A4A"));

QString score_text(const std::optional<double>& score) {
    if (!score) return dash;
    return QString::number(*score, 'f', std::floor(*score) == *score ? 0 : 1);
}

QVariant score_key(const std::optional<double>& score) {
    return score ? QVariant(*score) : QVariant(-1.0);
}

// The difficulty as the level menu's button says it; anything else as stored.
QString difficulty_caption(const QString& stored) {
    const QString colour = difficulty_colour(stored);
    return colour.isEmpty() ? stored : capitalised(stored);
}

QTableView* make_table(QAbstractItemModel* model, const QString& accessible_name, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setAccessibleName(accessible_name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);  // Tab leaves the table; arrows move inside
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 10);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setAlternatingRowColors(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, QColor(theme::frame));
    palette.setColor(QPalette::AlternateBase, QColor(theme::inner_frame));
    palette.setColor(QPalette::Button, QColor(theme::inner_frame));
    view->setPalette(palette);
    view->horizontalHeader()->setPalette(palette);
    return view;
}

QSortFilterProxyModel* sorted(TableModel* model, QObject* parent) {
    auto* proxy = new QSortFilterProxyModel(parent);
    proxy->setSourceModel(model);
    proxy->setSortRole(Qt::UserRole);
    proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy->setFilterKeyColumn(0);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    return proxy;
}

// A line's colour: its difficulty's at level 1, a step lighter each level up.
// Lines are drawn solid whatever their level: a dashed pen is cut into a
// piece per dash, and a line of scores going up and down is long enough for
// that to cost more than all the rest of the window.
QColor level_colour(const QString& difficulty_colour, int level) {
    return QColor(difficulty_colour).lighter(100 + 30 * (level - 1));
}

void style_axis(QAbstractAxis* axis, const QString& title) {
    const QColor text(theme::text);
    axis->setTitleText(title);
    axis->setTitleBrush(text);
    axis->setLabelsBrush(text);
    axis->setLabelsColor(text);
    axis->setGridLineColor(grid_colour);
    axis->setLinePenColor(grid_colour);
    QFont title_font = theme::font(theme::Family::helvetica, 10, theme::bold);
    axis->setTitleFont(title_font);
    axis->setLabelsFont(theme::font(theme::Family::helvetica, 9));
}

}  // namespace

QString installed_data_file() {
    QString data_home = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data_home))
        data_home = QDir::homePath() + QStringLiteral("/.local/share");
    return data_home + QStringLiteral("/zelvaro/kelvora_data.db");
}

ProgressWindow::ProgressWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zelvaro Progress"));

    auto* tools = addToolBar(QStringLiteral("Files"));
    tools->setObjectName(QStringLiteral("tools"));
    tools->setMovable(false);
    auto* open = tools->addAction(QStringLiteral("Open…"), this, &ProgressWindow::ask_open);
    open->setShortcut(QKeySequence::Open);
    auto* export_child_action =
        tools->addAction(QStringLiteral("Export child…"), this, [this] { ask_export(false); });
    export_child_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    auto* export_class_action =
        tools->addAction(QStringLiteral("Export class…"), this, [this] { ask_export(true); });
    export_class_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));

    auto* split = new QSplitter(Qt::Horizontal, this);
    setCentralWidget(split);

    // Left: the children, a search over their names, and the files read.
    auto* left = new QWidget(split);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(8, 8, 4, 8);
    search = new QLineEdit(left);
    search->setObjectName(QStringLiteral("search"));
    search->setPlaceholderText(QStringLiteral("Search by name"));
    search->setAccessibleName(QStringLiteral("Search by name"));
    search->setClearButtonEnabled(true);
    search->setStyleSheet(theme::input_style());
    search->setMinimumHeight(32);
    left_layout->addWidget(search);

    children_model = new TableModel(
        {QStringLiteral("Name"), QStringLiteral("Quizzes"), QStringLiteral("Last played")}, this);
    children_sorted = sorted(children_model, this);
    children_view = make_table(children_sorted, QStringLiteral("Children"), left);
    children_view->setObjectName(QStringLiteral("children"));
    children_view->setSortingEnabled(true);
    children_view->sortByColumn(0, Qt::AscendingOrder);
    children_view->horizontalHeader()->setStretchLastSection(false);
    children_view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    children_view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    children_view->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    left_layout->addWidget(children_view, 3);
    connect(search, &QLineEdit::textChanged, children_sorted,
            &QSortFilterProxyModel::setFilterFixedString);
    connect(children_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid()) return;
                chosen = children_sorted->index(current.row(), 0).data().toString();
                show_child();
            });

    auto* files_label = new QLabel(QStringLiteral("Files"), left);
    left_layout->addWidget(files_label);
    files_model = new TableModel({QStringLiteral("File"), QStringLiteral("State")}, this);
    auto* files_view = make_table(files_model, QStringLiteral("Files"), left);
    files_view->setObjectName(QStringLiteral("files"));
    files_view->setWordWrap(true);
    files_view->setTextElideMode(Qt::ElideMiddle);
    files_view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    files_view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    files_view->horizontalHeader()->resizeSection(0, 140);
    files_label->setBuddy(files_view);
    left_layout->addWidget(files_view, 2);

    // Right: the chosen child, and the class.
    tabs = new QTabWidget(split);
    tabs->setObjectName(QStringLiteral("tabs"));
    // Fusion paints a tab page in the button colour, the game's bright blue.
    QPalette tab_palette = tabs->palette();
    tab_palette.setColor(QPalette::Button, QColor(theme::inner_frame));
    tabs->setPalette(tab_palette);

    auto* child_page = new QWidget(tabs);
    auto* child_layout = new QVBoxLayout(child_page);
    child_layout->setContentsMargins(8, 8, 8, 8);
    child_title = new QLabel(child_page);
    child_title->setObjectName(QStringLiteral("child_title"));
    child_title->setTextFormat(Qt::PlainText);
    child_title->setFont(theme::font(theme::Family::helvetica, 14, theme::bold | theme::typed));
    child_layout->addWidget(child_title);

    chart = new QChart();
    chart->setBackgroundBrush(QColor(theme::frame));
    chart->setBackgroundRoundness(theme::radius);
    chart->setPlotAreaBackgroundBrush(QColor(theme::window));
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->setLabelColor(QColor(theme::text));
    // On the right, one line per entry: twelve captions never fit under the
    // plot of a 1024-pixel-wide window.
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    chart->legend()->setFont(theme::font(theme::Family::helvetica, 10));
    chart->setMargins(QMargins(6, 6, 6, 6));
    chart_view = new QChartView(chart, child_page);
    chart_view->setObjectName(QStringLiteral("chart"));
    chart_view->setRenderHint(QPainter::Antialiasing);
    chart_view->setAccessibleName(QStringLiteral("Scores over time"));
    chart_view->setMinimumHeight(260);

    figures_model =
        new TableModel({QStringLiteral("Level"), QStringLiteral("Difficulty"),
                        QStringLiteral("Quizzes"), QStringLiteral("Best"),
                        QStringLiteral("Average of last five"), QStringLiteral("Surrendered")},
                       this);
    auto* figures_view = make_table(figures_model, QStringLiteral("Figures per level"), child_page);
    figures_view->setObjectName(QStringLiteral("figures"));
    figures_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    child_layout->addWidget(chart_view, 2);
    child_layout->addWidget(figures_view, 1);
    tabs->addTab(child_page, QStringLiteral("Child"));

    class_model =
        new TableModel({QStringLiteral("Name"), QStringLiteral("Quizzes"),
                        QStringLiteral("Best at level 1"), QStringLiteral("Best at level 2"),
                        QStringLiteral("Best at level 3"), QStringLiteral("Best at level 4")},
                       this);
    class_sorted = sorted(class_model, this);
    class_view = make_table(class_sorted, QStringLiteral("Class"), tabs);
    class_view->setObjectName(QStringLiteral("class"));
    class_view->setSortingEnabled(true);
    class_view->sortByColumn(0, Qt::AscendingOrder);
    class_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(search, &QLineEdit::textChanged, class_sorted,
            &QSortFilterProxyModel::setFilterFixedString);
    tabs->addTab(class_view, QStringLiteral("Class"));

    split->addWidget(left);
    split->addWidget(tabs);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({340, 900});

    setWindowIcon(QIcon(QStringLiteral(":/icons/org.zelvaro.Progress.svg")));
    const QSize wanted(1280, 800);
    if (const QScreen* screen = this->screen()) {
        resize(wanted.boundedTo(screen->availableSize()));
    } else {
        resize(wanted);
    }
    show_child();
}

void ProgressWindow::open_files(const QStringList& paths) {
    for (const QString& path : paths) {
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const bool open = std::any_of(files.cbegin(), files.cend(),
                                      [&](const OpenFile& file) { return file.path == absolute; });
        if (open) continue;
        OpenFile file;
        file.path = absolute;
        files.append(file);
        file_paths.append(absolute);
        ++pending;
        read_file(static_cast<int>(files.size()) - 1);
    }
    refresh_files();
}

void ProgressWindow::read_file(int index) {
    auto* watcher = new QFutureWatcher<FileReading>(this);
    connect(watcher, &QFutureWatcher<FileReading>::finished, this, [this, watcher, index] {
        // Taken, not copied: a reading may hold a hundred thousand results.
        take_reading(index, watcher->future().takeResult());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(read_results, files.at(index).path, index));
}

void ProgressWindow::take_reading(int index, FileReading reading) {
    OpenFile& file = files[index];
    file.sentence = reading.sentence;
    switch (reading.outcome) {
        case FileReading::Outcome::busy:
            file.state = FileState::busy;
            QTimer::singleShot(busy_retry_ms, this, [this, index] { read_file(index); });
            refresh_files();
            return;
        case FileReading::Outcome::read:
            file.state = FileState::read;
            file.results = static_cast<int>(reading.results.size());
            results.add(std::move(reading.results));
            refresh_tables();
            break;
        case FileReading::Outcome::missing:
        case FileReading::Outcome::refused:
            file.state = FileState::refused;
            break;
    }
    --pending;
    refresh_files();
    emit file_settled(index);
}

void ProgressWindow::refresh_files() {
    QList<QList<TableCell>> rows;
    int busy = 0;
    for (const OpenFile& file : files) {
        QString state;
        QColor colour;
        switch (file.state) {
            case FileState::reading:
                state = QStringLiteral("Reading…");
                break;
            case FileState::busy:
                state = QStringLiteral("Busy. ") + file.sentence;
                colour = QColor(QStringLiteral("#FFA500"));
                ++busy;
                break;
            case FileState::read:
                state = file.results == 1 ? QStringLiteral("1 result")
                                          : QStringLiteral("%1 results").arg(file.results);
                break;
            case FileState::refused:
                state = file.sentence;
                colour = QColor(QStringLiteral("#FF4444"));
                break;
        }
        rows.append({{QFileInfo(file.path).fileName() + QLatin1Char('\n') + file.path, {}, {}},
                     {state, {}, colour}});
    }
    files_model->set_rows(std::move(rows));
    if (busy > 0) {
        statusBar()->showMessage(QStringLiteral("Busy: waiting for %1 locked file(s)").arg(busy));
    } else if (pending > 0) {
        statusBar()->showMessage(QStringLiteral("Reading…"));
    } else {
        const auto children = results.children().size();
        const auto stored = results.results().size();
        statusBar()->showMessage((children == 1 ? QStringLiteral("1 child")
                                                : QStringLiteral("%1 children").arg(children)) +
                                 (stored == 1 ? QStringLiteral(", 1 result")
                                              : QStringLiteral(", %1 results").arg(stored)));
    }
}

void ProgressWindow::refresh_tables() {
    QList<QList<TableCell>> children_rows;
    QList<QList<TableCell>> class_rows;
    for (const Child& child : results.children()) {
        const TableCell name{child.name, child.name.toCaseFolded(), {}};
        const TableCell quizzes{QString::number(child.quizzes), child.quizzes, {}};
        children_rows.append(
            {name,
             quizzes,
             {child.last_date.isEmpty() ? dash : child.last_date, child.last_moment, {}}});
        QList<TableCell> class_row{name, quizzes};
        for (const std::optional<double>& best : child.best_per_level) {
            class_row.append({score_text(best), score_key(best), {}});
        }
        class_rows.append(std::move(class_row));
    }
    const QString keep = chosen;
    children_model->set_rows(std::move(children_rows));
    class_model->set_rows(std::move(class_rows));
    chosen = keep;
    choose_child(chosen);
}

void ProgressWindow::choose_child(const QString& name) {
    QModelIndex found;
    for (int row = 0; row < children_sorted->rowCount(); ++row) {
        const QModelIndex index = children_sorted->index(row, 0);
        if (index.data().toString() == name) found = index;
    }
    if (!found.isValid() && children_sorted->rowCount() > 0) {
        found = children_sorted->index(0, 0);
    }
    if (found.isValid()) {
        // A move to another row shows the child through currentRowChanged;
        // the chart is drawn once either way.
        const bool moves = children_view->selectionModel()->currentIndex().row() != found.row();
        chosen = found.data().toString();
        children_view->selectionModel()->setCurrentIndex(
            found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (moves) return;
    }
    show_child();
}

const Child* ProgressWindow::chosen_child() const {
    for (const Child& child : results.children()) {
        if (child.name == chosen) return &child;
    }
    return nullptr;
}

void ProgressWindow::show_child() {
    const Child* child = chosen_child();
    if (child == nullptr) {
        child_title->setText(files.isEmpty() ? QStringLiteral("Open a data file of the game")
                                             : QStringLiteral("No results yet"));
        figures_model->set_rows({});
        chart->removeAllSeries();
        for (QAbstractAxis* axis : chart->axes()) chart->removeAxis(axis);
        return;
    }
    child_title->setText(child->name.isEmpty() ? dash : child->name);
    QList<QList<TableCell>> rows;
    for (const PlayFigures& figures : results.figures_of(*child)) {
        rows.append(
            {{figures.level.isEmpty() ? dash : figures.level, {}, {}},
             {figures.difficulty.isEmpty() ? dash : difficulty_caption(figures.difficulty),
              {},
              QColor(difficulty_colour(figures.difficulty))},
             {QString::number(figures.quizzes), figures.quizzes, {}},
             {score_text(figures.best), score_key(figures.best), {}},
             {score_text(figures.last_five_average), score_key(figures.last_five_average), {}},
             {QString::number(figures.surrendered), figures.surrendered, {}}});
    }
    figures_model->set_rows(std::move(rows));
    draw_chart(*child);
}

void ProgressWindow::draw_chart(const Child& child) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }

    const QList<ChartLine> lines = results.chart_of(child);
    double first = 0;
    double last = 0;
    double highest = 0;
    bool any = false;
    for (const ChartLine& line : lines) {
        for (const QPointF& point : line.points) {
            first = any ? std::min(first, point.x()) : point.x();
            last = any ? std::max(last, point.x()) : point.x();
            highest = std::max(highest, point.y());
            any = true;
        }
    }

    auto* time_axis = new QDateTimeAxis();
    time_axis->setFormat(QStringLiteral("dd MMM yyyy"));
    style_axis(time_axis, QStringLiteral("Date played"));
    auto* score_axis = new QValueAxis();
    score_axis->setLabelFormat(QStringLiteral("%d"));
    style_axis(score_axis, QStringLiteral("Score"));
    chart->addAxis(time_axis, Qt::AlignBottom);
    chart->addAxis(score_axis, Qt::AlignLeft);

    constexpr double day_ms = 24.0 * 60 * 60 * 1000;
    if (!any) {
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
        first = now - day_ms;
        last = now;
    } else if (last - first < day_ms) {
        first -= day_ms / 2;
        last += day_ms / 2;
    }
    time_axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first)),
                        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last)));
    time_axis->setTickCount(width() >= 1400 ? 7 : 5);
    score_axis->setRange(0, std::max(10.0, highest));
    score_axis->applyNiceNumbers();

    // Every line is added empty, and the legend with it, and the chart laid
    // out once before any line gets its points: a line added with its points
    // is placed again for each axis it is attached to and again each time
    // the legend grows, and placing a line of thousands of points (its
    // outline for the mouse included) costs as much as drawing it.
    QList<QLineSeries*> series_of_lines;
    for (const ChartLine& line : lines) {
        auto* series = new QLineSeries();
        series->setName(line.caption);
        QPen pen{level_colour(line.colour, line.level)};
        pen.setWidthF(line_width);
        series->setPen(pen);
        series->setMarkerSize(6);
        chart->addSeries(series);
        series->attachAxis(time_axis);
        series->attachAxis(score_axis);
        series_of_lines.append(series);
    }
    chart->legend()->setVisible(!lines.isEmpty());
    chart->layout()->activate();

    // A line is drawn with a pen `line_width` wide: no line needs more than
    // two points for each pen's width of the plot, more draw the same
    // pixels, only slower. Before the window is shown, the screen's width
    // stands for the plot's.
    const QScreen* shown_on = chart_view->screen();
    const double plot_width = chart_view->isVisible() || shown_on == nullptr
                                  ? chart->plotArea().width()
                                  : shown_on->size().width();
    const int columns = std::max(1, static_cast<int>(plot_width / line_width));
    bool dense = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QPointF> points = thinned(lines.at(i).points, first, last, columns);
        // Smoothing the edges of lines so long they had to be thinned buys
        // nothing one can see, and costs most of the drawing.
        dense = dense || points.size() < lines.at(i).points.size();
        series_of_lines.at(i)->setPointsVisible(points.size() <= most_marked_points);
        series_of_lines.at(i)->replace(points);
    }
    chart_view->setRenderHint(QPainter::Antialiasing, !dense);
}

QString ProgressWindow::export_child(const QString& path) const {
    QList<StoredResult> rows;
    if (const Child* child = chosen_child()) {
        for (int i : child->results) rows.append(results.results().at(i));
    }
    return write_file(path, results_csv(rows, file_paths));
}

QString ProgressWindow::export_class(const QString& path) const {
    // Files are read side by side and taken as each is done; the export goes
    // by the order they were opened in, and each file's rows in its own order.
    QList<StoredResult> rows = results.results();
    std::stable_sort(rows.begin(), rows.end(), [](const StoredResult& a, const StoredResult& b) {
        return std::tie(a.file, a.row_id) < std::tie(b.file, b.row_id);
    });
    return write_file(path, results_csv(rows, file_paths));
}

void ProgressWindow::ask_open() {
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Open data files"), QFileInfo(installed_data_file()).absolutePath(),
        QStringLiteral("Data files of the game (*.db);;All files (*)"));
    open_files(paths);
}

void ProgressWindow::ask_export(bool whole_class) {
    if (!whole_class && chosen_child() == nullptr) {
        QMessageBox::information(this, QStringLiteral("Export"),
                                 QStringLiteral("Choose a child in the list first."));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, whole_class ? QStringLiteral("Export the class") : QStringLiteral("Export the child"),
        QDir::homePath() +
            (whole_class ? QStringLiteral("/class.csv") : QStringLiteral("/child.csv")),
        QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty()) return;
    const QString failure = whole_class ? export_class(path) : export_child(path);
    if (failure.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("Exported to %1").arg(path), 5000);
    } else {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Export"), failure, QMessageBox::Ok,
                        this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}
