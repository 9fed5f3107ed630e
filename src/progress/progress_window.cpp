// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/progress_window.h"

#include "app/fitted_text.h"
#include "app/theme.h"
#include "progress/csv_export.h"
#include "progress/data_files.h"
#include "progress/focus_mark.h"
#include "progress/table_model.h"
#include "progress/trend_chart.h"
#include "quiz/difficulty.h"
#include "text/capitalised.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// A locked file is tried again this often.
constexpr int busy_retry_ms = 1000;
// While files are being read, the tables are shown again at most this often.
constexpr int refresh_every_ms = 300;

// Shown where a score, a date, a name or a grade is absent.
const QString dash = QStringLiteral("-");

// A whole score has no decimals, another has one: 7.0 gives "7", 7.5 gives "7.5" and 6.97 gives
// "7.0". The test is on the value itself, before rounding.
QString score_text(const std::optional<double>& score) {
    if (!score) return dash;
    return QString::number(*score, 'f', std::floor(*score) == *score ? 0 : 1);
}

// The key a score is sorted by. No score becomes -1, below a score of 0, so such rows stand
// together at the low end instead of mixing with real scores.
QVariant score_key(const std::optional<double>& score) {
    return score ? QVariant(*score) : QVariant(-1.0);
}

// The difficulty as the level menu's button says it; anything else as stored.
QString difficulty_caption(const QString& stored) {
    // An empty colour is taken as the sign that the stored word is none of the game's
    // difficulties; it is then shown untouched.
    const QString colour = difficulty_colour(stored);
    return colour.isEmpty() ? stored : capitalised(stored);
}

// A table's column header whose caption may take two lines: a column is as
// wide as the wider of the caption's two halves (split at a space), not as
// the whole caption on one line, so a long caption neither widens the table
// past its place nor is cut.
class WrappedHeader : public QHeaderView {
public:
    explicit WrappedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        // Word wrap is a text flag, not an alignment; the header hands its alignment bits on to
        // the text drawing, so adding the flag here is what lets a caption wrap.
        setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap));
    }

protected:
    QSize sectionSizeFromContents(int logical_index) const override {
        // The base size holds the whole caption on one line with its margins and sort arrow.
        // Below, only the difference in text width is taken off, so those extras stay.
        QSize size = QHeaderView::sectionSizeFromContents(logical_index);
        if (model() == nullptr) return size;
        const QString caption =
            model()->headerData(logical_index, orientation(), Qt::DisplayRole).toString();
        const QFontMetrics metrics(font());
        const int whole = metrics.horizontalAdvance(caption);
        int narrowest = whole;
        // Tries the spaces one by one as the place to break and keeps the break whose wider half
        // is narrowest. If "Given up" takes 60 pixels, "Given" 38 and "up" 16, narrowest becomes
        // 38 and the width falls by 60 - 38 - 2 = 20. A caption without a space keeps its one
        // line.
        for (qsizetype at = caption.indexOf(QLatin1Char(' ')); at > 0;
             at = caption.indexOf(QLatin1Char(' '), at + 1)) {
            narrowest =
                std::min(narrowest, std::max(metrics.horizontalAdvance(caption.left(at)),
                                             metrics.horizontalAdvance(caption.mid(at + 1))));
        }
        if (narrowest < whole) {
            // A pixel or two to spare: the wrapping must not find the half
            // a hair too wide and take a third line.
            size.rwidth() -= whole - narrowest - 2;
            size.rheight() += metrics.lineSpacing();
        }
        return size;
    }
};

// A page inside a scroll area that asks for no more height than its
// layout needs at least at a width (every sentence whole, the chart and
// the tables at their least), so that the page scrolls only when the
// window is really too low for it; the area gives it the rest.
class ScrolledPage : public QWidget {
public:
    using QWidget::QWidget;
    int heightForWidth(int width) const override {
        return layout() != nullptr ? layout()->totalMinimumHeightForWidth(width)
                                   : QWidget::heightForWidth(width);
    }
};

// The child's sentences, wrapped: a label that remembers its heights at the
// last few widths for its text. Qt lays a wrapped label's text out afresh
// (twice) for every height it is asked for, and the page's layout and the
// scroll area around it ask again for the same two or three widths (with
// the scroll bar and without) after each change anywhere on the page; for
// twelve long sentences each such ask took about a millisecond.
class SentencesLabel : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override {
        const Looks looks{text(), font(), contentsMargins()};
        if (looks != known_looks) {
            known_looks = looks;
            heights.clear();
        }
        for (const auto& [known_width, height] : std::as_const(heights)) {
            if (known_width == width) return height;
        }
        const int height = QLabel::heightForWidth(width);
        if (heights.size() == widths_remembered) heights.removeFirst();
        heights.append({width, height});
        return height;
    }

private:
    struct Looks {
        QString text;
        QFont font;
        QMargins margins;
        bool operator==(const Looks&) const = default;
    };
    static constexpr qsizetype widths_remembered = 4;
    mutable Looks known_looks;
    mutable QList<std::pair<int, int>> heights;  // width, height
};

// A table of the window; its captions on two lines where `wrapped` (a table
// whose captions are longer than its figures).
QTableView* make_table(QAbstractItemModel* model, const QString& accessible_name, QWidget* parent,
                       bool wrapped = false) {
    auto* view = new QTableView(parent);
    if (wrapped) view->setHorizontalHeader(new WrappedHeader(view));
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
    // A header made here is not clickable by itself, as the view's own is: a
    // click on a caption sorts by that column.
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setAlternatingRowColors(true);
    view->setStyleSheet(focus_mark_sheet(QStringLiteral("QTableView")));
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
    proxy->setSortRole(sort_key_role);
    proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy->setFilterKeyColumn(column(ChildrenColumn::name));
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    return proxy;
}

// A file name of the child's own ("class" for none), not "child.csv" for
// every child: at most 60 characters, those no file name may hold as "_".
QString file_name_for(const QString& child) {
    // A replaced character gives one "_", so the length stays within the 60 of the cut: "A/B"
    // becomes "A_B".
    QString name = child.isEmpty() ? QStringLiteral("class") : child.left(60);
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    return name;
}

// Levels sort by number, then difficulty in the game's order; a child with no
// quiz after them.
int level_order(const Standing& row) {
    // Levels ten apart leave room for the difficulty's place: level 3 with the third difficulty
    // (rank 2) gives 32, level 4 with the first gives 40. A difficulty not in the list keeps rank
    // 0. Level 0, no quiz, gets 1000, which is after levels up to 99.
    int rank = 0;
    for (std::size_t i = 0; i < difficulties.size(); ++i) {
        if (row.difficulty == QLatin1String(difficulties.at(i).key)) rank = static_cast<int>(i);
    }
    return row.level == 0 ? 1000 : row.level * 10 + rank;
}

// The same 2 px mark as focus_mark_sheet, for a drop-down or a date: only
// while focused, so the style draws them as ever the rest of the time.
QString focus_only_mark(const QString& type) {
    return QStringLiteral("%1:focus { border: 2px solid %2; border-radius: 3px; }")
        .arg(type, theme::text);
}

}  // namespace

// An empty grade turns the grade test off. The rows are filtered again at once; the search text,
// held by the base class, is not touched.
void ClassFilter::set_grade(const QString& shown) {
    grade = shown;
    invalidateRowsFilter();
}

bool ClassFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    // A row must pass the grade and then the base class's test of the name. The grade is compared
    // as column 1 shows it, so a child whose grade shows as a dash is left out once a grade is
    // chosen.
    if (!grade.isEmpty() && sourceModel()->index(row, 1, parent).data().toString() != grade) {
        return false;
    }
    return QSortFilterProxyModel::filterAcceptsRow(row, parent);
}

QString installed_data_file() {
    QString data_home = qEnvironmentVariable("XDG_DATA_HOME");
    // When the variable is unset or holds a relative path, ~/.local/share is used. With
    // XDG_DATA_HOME as /data the result is /data/zelvaro/kelvora_data.db. Whether the file exists
    // is not asked here.
    if (!QDir::isAbsolutePath(data_home))
        data_home = QDir::homePath() + QStringLiteral("/.local/share");
    return data_home + QStringLiteral("/zelvaro/kelvora_data.db");
}

ProgressWindow::ProgressWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zelvaro Progress"));
    // The window takes the readings one by one, so more than a few readers
    // read a class's files no sooner; each brings memory of its own to fault
    // in (30 files: 260 ms of CPU with 15 readers, 140 ms with four).
    readers.setMaxThreadCount(std::min(QThread::idealThreadCount(), 4));

    make_commands();

    auto* split = new QSplitter(Qt::Horizontal, this);
    setCentralWidget(split);

    QWidget* left = make_children_and_files(split);

    // Right: the chosen child, and the class.
    tabs = new QTabWidget(split);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setAccessibleName(QStringLiteral("Child or class"));
    // Fusion paints a tab page in the button colour, the game's bright blue.
    QPalette tab_palette = tabs->palette();
    tab_palette.setColor(QPalette::Button, QColor(theme::inner_frame));
    tabs->setPalette(tab_palette);
    mark_tab_focus(tabs);

    make_child_page();
    make_class_page();
    // The class's figures are worked out when they are first looked at.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int shown_tab) {
        if (shown_tab == 1 && class_stale) refresh_class();
    });

    split->addWidget(left);
    split->addWidget(tabs);

    // Tab goes as the screen reads (the toolbar, the left column top to
    // bottom, then the right side top to bottom) because the controls are
    // made in that order.

    // A drop-down's list is named as its box is. The style's own focus mark
    // on a drop-down or a date is a faint line in the accent colour: the
    // same mark as the tables' instead, drawn only while focused.
    for (QComboBox* box : {period_choice, level_choice, grade_choice}) {
        box->view()->setAccessibleName(box->accessibleName());
        box->setStyleSheet(focus_only_mark(QStringLiteral("QComboBox")));
        // A screen reader names a drop-down by the label that is its buddy
        // and does not always say its value: the label's name and the
        // box's hold both ("Period: All results"), the label's text stays.
        box->setProperty("told_as", box->accessibleName());
        connect(box, &QComboBox::currentTextChanged, box, [box] { tell_value(box); });
        tell_value(box);
    }
    for (QDateEdit* day : {from_day, to_day}) {
        day->setStyleSheet(focus_only_mark(QStringLiteral("QDateEdit")));
    }
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({340, 900});

    // How many files were read, and how many not: a message of the moment
    // ("Exported to …") shows over it for a while, and it comes back.
    files_summary = new QLabel(this);
    files_summary->setObjectName(QStringLiteral("files_summary"));
    files_summary->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(files_summary, 1);

    setWindowIcon(QIcon(QStringLiteral(":/icons/org.zelvaro.Progress.svg")));
    const QSize wanted(1280, 800);
    if (const QScreen* screen = this->screen()) {
        // Room for a window manager's frame and title bar too: the frame's
        // size is not known before it is drawn, and some never tell it.
        resize(wanted.boundedTo(screen->availableSize() - QSize(16, 48)));
    } else {
        resize(wanted);
    }
    show_child();
}

// The menus with every command and its shortcut, the toolbar and the period.
void ProgressWindow::make_commands() {
    // Every command is in the menu, with its shortcut shown there; the
    // toolbar repeats the common ones.
    QMenu* file_menu = menuBar()->addMenu(QStringLiteral("&File"));
    auto* open =
        file_menu->addAction(QStringLiteral("&Open files…"), this, &ProgressWindow::ask_open);
    open->setShortcut(QKeySequence::Open);
    QMenu* export_menu = menuBar()->addMenu(QStringLiteral("&Export"));
    auto* export_child_action = export_menu->addAction(QStringLiteral("Child as &CSV…"), this,
                                                       [this] { ask_export(false); });
    export_child_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    auto* export_class_action = export_menu->addAction(QStringLiteral("Class as C&SV…"), this,
                                                       [this] { ask_export(true); });
    export_class_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    QMenu* report_menu = menuBar()->addMenu(QStringLiteral("&Report"));
    auto* child_report_action = report_menu->addAction(QStringLiteral("&Child's report…"), this,
                                                       [this] { ask_report(false, false); });
    child_report_action->setShortcut(QKeySequence::Print);
    report_menu
        ->addAction(QStringLiteral("Child's report as &PDF…"), this,
                    [this] { ask_report(false, true); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    report_menu
        ->addAction(QStringLiteral("C&lass report…"), this, [this] { ask_report(true, false); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    report_menu
        ->addAction(QStringLiteral("Class report as P&DF…"), this,
                    [this] { ask_report(true, true); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+P")));
    auto* open_folder = file_menu->addAction(QStringLiteral("Open &folder…"), this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Open a folder of data files"), QDir::homePath());
        if (!folder.isEmpty()) open_files({folder});
    });
    open_folder->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    remove_action = file_menu->addAction(QStringLiteral("&Remove file from list"), this, [this] {
        const QModelIndex current = files_view->currentIndex();
        if (current.isValid()) {
            remove_file(files_view->model()
                            ->index(current.row(), column(FilesColumn::file))
                            .data(row_id_role)
                            .toInt());
        }
    });
    remove_action->setShortcut(QKeySequence::Delete);
    remove_action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    file_menu->addSeparator();
    file_menu
        ->addAction(QStringLiteral("Save every child's &report…"), this,
                    [this] {
                        const QString folder = QFileDialog::getExistingDirectory(
                            this, QStringLiteral("Save every child's report into a folder"),
                            QDir::homePath());
                        if (folder.isEmpty()) return;
                        const ReportsWritten written = save_every_report(folder);
                        if (written.failure.isEmpty()) {
                            statusBar()->showMessage(QStringLiteral("%1 reports saved in %2")
                                                         .arg(written.files.size())
                                                         .arg(QDir::toNativeSeparators(folder)),
                                                     15000);
                        } else {
                            QMessageBox box(QMessageBox::Warning, QStringLiteral("Reports"),
                                            written.failure, QMessageBox::Ok, this);
                            box.setTextFormat(Qt::PlainText);
                            box.exec();
                        }
                    })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    file_menu->addSeparator();
    file_menu->addAction(QStringLiteral("&Quit"), this, &QWidget::close)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // A column header is a mouse's to click; the keyboard sorts the table it
    // is in (the children's, or the class's when that is shown) from here.
    QMenu* view_menu = menuBar()->addMenu(QStringLiteral("&View"));
    view_menu
        ->addAction(QStringLiteral("Sort by &next column"), this, [this] { sort_by_column(1); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+.")));
    view_menu
        ->addAction(QStringLiteral("Sort by &previous column"), this,
                    [this] { sort_by_column(-1); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    view_menu->addAction(QStringLiteral("&Reverse the order"), this, [this] { sort_by_column(0); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));

    auto* tools = addToolBar(QStringLiteral("Files"));
    tools->setObjectName(QStringLiteral("tools"));
    tools->setMovable(false);
    tools->addAction(open);
    tools->addAction(export_child_action);
    tools->addAction(child_report_action);
    for (QAction* action : {open, export_child_action, child_report_action}) {
        action->setToolTip(
            QStringLiteral("%1 (%2)").arg(action->text().remove(QLatin1Char('&')),
                                          action->shortcut().toString(QKeySequence::NativeText)));
        // A toolbar's buttons are left out of Tab by default.
        QWidget* button = tools->widgetForAction(action);
        button->setFocusPolicy(Qt::TabFocus);
        button->setStyleSheet(focus_mark_sheet(QStringLiteral("QToolButton")));
    }
    // The button that shows the toolbar's hidden end, on a narrow window.
    if (auto* more = tools->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(QStringLiteral("More tools"));
        more->setToolTip(QStringLiteral("More tools"));
    }

    // The period every figure covers.
    tools->addSeparator();
    auto* period_label = new QLabel(QStringLiteral(" Period: "), tools);
    tools->addWidget(period_label);
    period_choice = new QComboBox(tools);
    period_choice->setObjectName(QStringLiteral("period"));
    period_choice->setAccessibleName(QStringLiteral("Period"));
    period_choice->addItems({QStringLiteral("All results"), QStringLiteral("Last 4 weeks"),
                             QStringLiteral("Last 3 months"), QStringLiteral("From … to …")});
    period_label->setBuddy(period_choice);
    tools->addWidget(period_choice);
    from_day = new QDateEdit(tools);
    from_day->setObjectName(QStringLiteral("from"));
    from_day->setAccessibleName(QStringLiteral("From"));
    from_day->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    from_day->setCalendarPopup(true);
    to_day = new QDateEdit(tools);
    to_day->setObjectName(QStringLiteral("to"));
    to_day->setAccessibleName(QStringLiteral("To"));
    to_day->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    to_day->setCalendarPopup(true);
    from_day->setDate(today().addMonths(-1));
    to_day->setDate(today());
    QAction* from_action = tools->addWidget(from_day);
    QAction* to_action = tools->addWidget(to_day);
    from_action->setVisible(false);
    to_action->setVisible(false);
    auto period_changed = [this, from_action, to_action] {
        Period chosen_period;
        chosen_period.kind = static_cast<Period::Kind>(period_choice->currentIndex());
        chosen_period.from = std::min(from_day->date(), to_day->date());
        chosen_period.to = std::max(from_day->date(), to_day->date());
        const bool between = chosen_period.kind == Period::Kind::between;
        from_action->setVisible(between);
        to_action->setVisible(between);
        set_period(chosen_period);
    };
    connect(period_choice, &QComboBox::currentIndexChanged, this, period_changed);
    connect(from_day, &QDateEdit::dateChanged, this, period_changed);
    connect(to_day, &QDateEdit::dateChanged, this, period_changed);
}

// The left column: the search, the children and the list of files.
QWidget* ProgressWindow::make_children_and_files(QWidget* parent) {
    // Left: the children, a search over their names, and the files read.
    auto* left = new QWidget(parent);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(8, 8, 4, 8);
    search = new QLineEdit(left);
    search->setObjectName(QStringLiteral("search"));
    search->setPlaceholderText(QStringLiteral("Search by name"));
    search->setAccessibleName(QStringLiteral("Search by name"));
    search->setClearButtonEnabled(true);
    // Its clear button, a tool button of its own, is named too.
    for (QToolButton* button : search->findChildren<QToolButton*>()) {
        button->setAccessibleName(QStringLiteral("Clear the search"));
        button->setToolTip(QStringLiteral("Clear the search"));
    }
    search->setStyleSheet(theme::input_style());
    search->setMinimumHeight(32);
    // A line edit takes Ctrl+E (end of line) and the like for itself; the
    // window's commands come first.
    search->installEventFilter(this);
    left_layout->addWidget(search);

    children_model = new TableModel(
        {QStringLiteral("Name"), QStringLiteral("Quizzes"), QStringLiteral("Last played")}, this);
    children_sorted = sorted(children_model, this);
    children_view = make_table(children_sorted, QStringLiteral("Children"), left);
    children_view->setObjectName(QStringLiteral("children"));
    children_view->setSortingEnabled(true);
    children_view->sortByColumn(column(ChildrenColumn::name), Qt::AscendingOrder);
    children_view->horizontalHeader()->setStretchLastSection(false);
    children_view->horizontalHeader()->setSectionResizeMode(column(ChildrenColumn::name),
                                                            QHeaderView::Stretch);
    children_view->horizontalHeader()->setSectionResizeMode(column(ChildrenColumn::quizzes),
                                                            QHeaderView::ResizeToContents);
    children_view->horizontalHeader()->setSectionResizeMode(column(ChildrenColumn::last_played),
                                                            QHeaderView::ResizeToContents);
    left_layout->addWidget(children_view, 3);
    connect(search, &QLineEdit::textChanged, children_sorted,
            &QSortFilterProxyModel::setFilterFixedString);
    connect(children_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid()) return;
                chosen = children_sorted->index(current.row(), column(ChildrenColumn::name))
                             .data(row_id_role)
                             .toString();
                show_child();
            });

    auto* files_label = new QLabel(QStringLiteral("Files"), left);
    left_layout->addWidget(files_label);
    files_model = new TableModel({QStringLiteral("File"), QStringLiteral("State")}, this);
    files_view = make_table(files_model, QStringLiteral("Files"), left);
    files_view->addAction(remove_action);
    files_view->setObjectName(QStringLiteral("files"));
    // One line a file, so that thirty PCs' files fit: its folder and name,
    // and a short state; the full path and sentence are its tool tip and
    // what a screen reader says.
    files_view->setTextElideMode(Qt::ElideMiddle);
    files_view->horizontalHeader()->setSectionResizeMode(column(FilesColumn::file),
                                                         QHeaderView::Interactive);
    files_view->horizontalHeader()->resizeSection(column(FilesColumn::file), 140);
    files_label->setBuddy(files_view);
    left_layout->addWidget(files_view, 2);
    return left;
}

// The chosen child's page: the sentences, the chart and the figures.
void ProgressWindow::make_child_page() {
    auto* child_page = new ScrolledPage(tabs);
    auto* child_layout = new QVBoxLayout(child_page);
    child_layout->setContentsMargins(8, 8, 8, 8);
    // A child's name, shortened to the width the page gives it, which it
    // never takes for itself.
    child_title = new FittedLabel(QString());
    child_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    child_title->setObjectName(QStringLiteral("child_title"));
    child_title->setFont(theme::font(theme::Family::helvetica, 14, theme::bold | theme::typed));
    child_layout->addWidget(child_title);

    // The answers in words first: one sentence per level and difficulty.
    sentences = new SentencesLabel(child_page);
    sentences->setObjectName(QStringLiteral("sentences"));
    sentences->setTextFormat(Qt::PlainText);
    sentences->setWordWrap(true);
    sentences->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    sentences->setFocusPolicy(Qt::StrongFocus);
    // Its name is what a screen reader reads: the sentences themselves
    // (set with them).
    sentences->setAccessibleName(QStringLiteral("How the child is doing"));
    sentences->setStyleSheet(focus_mark_sheet(QStringLiteral("QLabel")));
    child_layout->addWidget(sentences);

    // One level and difficulty at a time.
    auto* level_row = new QHBoxLayout();
    auto* level_label = new QLabel(QStringLiteral("&Chart of:"), child_page);
    level_choice = new QComboBox(child_page);
    level_choice->setObjectName(QStringLiteral("level"));
    level_choice->setAccessibleName(QStringLiteral("Level shown in the chart"));
    level_choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    level_label->setBuddy(level_choice);
    level_row->addWidget(level_label);
    level_row->addWidget(level_choice);
    level_row->addStretch(1);
    child_layout->addLayout(level_row);
    connect(level_choice, &QComboBox::currentIndexChanged, this, [this] { draw_chart(); });

    chart_view = new TrendChart(child_page);
    chart_view->setObjectName(QStringLiteral("chart"));
    chart_view->setMinimumHeight(220);
    point_words = new QLabel(child_page);
    point_words->setObjectName(QStringLiteral("point"));
    point_words->setTextFormat(Qt::PlainText);
    point_words->setAccessibleName(QStringLiteral("Point of the chart"));
    point_words->setText(QStringLiteral("Arrow keys on the chart read its points."));
    // A screen reader hears what the chart tells as the label's new name: Qt
    // reports no change of text for a label with a name of its own.
    connect(chart_view, &TrendChart::point_told, point_words, [this](const QString& words) {
        point_words->setText(words);
        point_words->setAccessibleName(words);
    });

    figures_model = new TableModel(
        {QStringLiteral("Level"), QStringLiteral("Difficulty"), QStringLiteral("Quizzes"),
         QStringLiteral("Best"), QStringLiteral("Average of last five finished"),
         QStringLiteral("Given up")},
        this);
    auto* lower = new QTabWidget(child_page);
    lower->setObjectName(QStringLiteral("child_tables"));
    lower->setAccessibleName(QStringLiteral("Figures or chart data"));
    lower->setPalette(tabs->palette());
    mark_tab_focus(lower);
    auto* figures_view =
        make_table(figures_model, QStringLiteral("Figures per level"), lower, true);
    figures_view->setObjectName(QStringLiteral("figures"));
    figures_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Its long caption on two lines, whole.
    figures_view->horizontalHeader()->setSectionResizeMode(column(FiguresColumn::recent_average),
                                                           QHeaderView::ResizeToContents);
    steps_model = new TableModel({QStringLiteral("Week or month"), QStringLiteral("Finished"),
                                  QStringLiteral("Average"), QStringLiteral("Given up")},
                                 this);
    auto* steps_view = make_table(steps_model, QStringLiteral("Chart data"), lower);
    steps_view->setObjectName(QStringLiteral("chart_data"));
    steps_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    lower->addTab(figures_view, QStringLiteral("Figures per level"));
    lower->addTab(steps_view, QStringLiteral("Chart data"));

    child_layout->addWidget(chart_view, 3);
    child_layout->addWidget(point_words);
    child_layout->addWidget(lower, 2);

    // The page scrolls when the window is too low for all of it, so that
    // every sentence is shown whole: a child who played every level at
    // every difficulty has twelve, more than a laptop's screen leaves room
    // for beside the chart. No Tab stop of its own: the controls inside are
    // the stops, and each is scrolled into view as it takes the focus.
    auto* page_view = new QScrollArea(tabs);
    page_view->setObjectName(QStringLiteral("child_page_view"));
    page_view->setWidgetResizable(true);
    page_view->setFrameShape(QFrame::NoFrame);
    page_view->setFocusPolicy(Qt::NoFocus);
    page_view->setWidget(child_page);
    child_page->setAutoFillBackground(false);
    page_view->viewport()->setAutoFillBackground(false);
    tabs->addTab(page_view, QStringLiteral("Child"));
}

// The class's page: who is struggling, beside the class median.
void ProgressWindow::make_class_page() {
    // The class: who is struggling, beside the class median.
    auto* class_page = new QWidget(tabs);
    auto* class_layout = new QVBoxLayout(class_page);
    class_layout->setContentsMargins(8, 8, 8, 8);
    auto* grade_row = new QHBoxLayout();
    auto* grade_label = new QLabel(QStringLiteral("&Grade:"), class_page);
    grade_choice = new QComboBox(class_page);
    grade_choice->setObjectName(QStringLiteral("grade"));
    grade_choice->setAccessibleName(QStringLiteral("Grade"));
    grade_choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    grade_label->setBuddy(grade_choice);
    grade_row->addWidget(grade_label);
    grade_row->addWidget(grade_choice);
    grade_row->addStretch(1);
    class_layout->addLayout(grade_row);
    auto* class_note = new QLabel(
        QStringLiteral("Recent average: of the last five finished quizzes at that level; quizzes "
                       "given up are counted apart. ▼ marks a child well below the class median "
                       "(under %1 % of it) or who gives up more than half of the quizzes there. "
                       "Enter or a double click opens the child.")
            .arg(static_cast<int>(well_below_share * 100)),
        class_page);
    class_note->setWordWrap(true);
    class_layout->addWidget(class_note);
    class_model = new TableModel(
        {QStringLiteral("Name"), QStringLiteral("Grade"), QStringLiteral("Level"),
         QStringLiteral("Quizzes"), QStringLiteral("Given up"), QStringLiteral("Recent average"),
         QStringLiteral("Class median"), QStringLiteral("Below the class")},
        this);
    class_sorted = new ClassFilter(this);
    class_sorted->setSourceModel(class_model);
    class_sorted->setSortRole(sort_key_role);
    class_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    class_sorted->setFilterKeyColumn(column(ClassColumn::name));
    class_sorted->setFilterCaseSensitivity(Qt::CaseInsensitive);
    class_view = make_table(class_sorted, QStringLiteral("Class"), class_page, true);
    class_view->setObjectName(QStringLiteral("class"));
    class_view->setSortingEnabled(true);
    class_view->sortByColumn(column(ClassColumn::name), Qt::AscendingOrder);
    class_view->horizontalHeader()->setStretchLastSection(false);
    class_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    class_view->horizontalHeader()->setSectionResizeMode(column(ClassColumn::name),
                                                         QHeaderView::Stretch);
    class_layout->addWidget(class_view, 1);
    connect(search, &QLineEdit::textChanged, class_sorted,
            &QSortFilterProxyModel::setFilterFixedString);
    connect(grade_choice, &QComboBox::currentIndexChanged, this, [this] {
        class_sorted->set_grade(grade_choice->currentIndex() > 0 ? grade_choice->currentText()
                                                                 : QString());
    });
    // Enter or a double click on a row opens that child.
    connect(class_view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const QString name = class_sorted->index(index.row(), column(ClassColumn::name))
                                 .data(row_id_role)
                                 .toString();
        search->clear();
        choose_child(name);
        tabs->setCurrentIndex(0);
    });
    tabs->addTab(class_page, QStringLiteral("Class"));
}

ProgressWindow::~ProgressWindow() {
    // Files not begun are not read; one being read is finished first.
    readers.clear();
    // Emptying the queue has to come before this wait; the other way round, closing the window
    // would first read the files still queued.
    readers.waitForDone();
}

void ProgressWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window is shown anew after being hidden. It is fitted the first time alone, so that a size
    // and place the user chose later are kept.
    if (fitted) return;
    fitted = true;
    // The frame's size is known only once the window manager has framed the
    // window: checked now and again a moment later.
    QTimer::singleShot(0, this, &ProgressWindow::fit_to_screen);
    QTimer::singleShot(500, this, &ProgressWindow::fit_to_screen);
}

void ProgressWindow::fit_to_screen() {
    const QScreen* shown_on = screen();
    if (shown_on == nullptr || isMaximized() || isFullScreen()) return;
    const QRect room = shown_on->availableGeometry();
    const QRect frame = frameGeometry();
    // resize() takes a size without the frame, so the frame's share is taken off the room: in a
    // room of 1024 x 768 with a border of 2 x 30, the inside gets at most 1022 x 738.
    const QSize border = frame.size() - size();
    if (room.contains(frame)) return;
    resize(std::min(width(), room.width() - border.width()),
           std::min(height(), room.height() - border.height()));
    // The frame is measured again, as the resize has changed it. std::clamp needs a lower bound
    // that is not above the upper one; the max sees to that when the frame is still larger than
    // the room, and the window then stands at the left or top edge.
    move(std::clamp(frame.x(), room.left(),
                    std::max(room.left(), room.right() - frameGeometry().width())),
         std::clamp(frame.y(), room.top(),
                    std::max(room.top(), room.bottom() - frameGeometry().height())));
}

void ProgressWindow::open_files(const QStringList& paths) {
    for (const QString& given : paths) {
        const QStringList found = data_files_under(given);
        if (found.isEmpty()) {
            // A folder with no data file in it is said so, in the list.
            OpenFile folder;
            folder.path = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
            folder.state = FileState::refused;
            folder.problem = FileProblem::not_game;
            folder.sentence = QStringLiteral(
                                  "The folder \"%1\" holds no data file of the game "
                                  "(no file ending in .db), at any depth.")
                                  .arg(folder.path);
            files.append(folder);
            file_paths.append(folder.path);
            continue;
        }
        for (const QString& path : found) {
            const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
            const bool open = std::any_of(files.cbegin(), files.cend(), [&](const OpenFile& file) {
                return !file.removed && file.path == absolute;
            });
            if (open) continue;
            OpenFile file;
            file.path = absolute;
            files.append(file);
            file_paths.append(absolute);
            ++pending;
            read_file(static_cast<int>(files.size()) - 1);
        }
    }
    refresh_files();
}

void ProgressWindow::remove_file(int index) {
    if (index < 0 || index >= files.size() || files.at(index).removed) return;
    files[index].removed = true;
    // A result that several files hold is counted under the one taken first,
    // and the others keep no copy of it: with that file gone it must count
    // under another. So the class is read again from the files left, as when
    // they were opened; readings still under way are dropped when they come.
    ++reading_round;
    results = ClassResults();
    pending = 0;
    for (int other = 0; other < files.size(); ++other) {
        OpenFile& file = files[other];
        if (file.removed || file.state == FileState::refused) continue;
        file.state = FileState::reading;
        file.results = 0;
        file.copy_note.clear();
        ++pending;
        read_file(other);
    }
    refresh_tables();
    refresh_files();
}

void ProgressWindow::read_file(int index) {
    auto* watcher = new QFutureWatcher<FileReading>(this);
    connect(watcher, &QFutureWatcher<FileReading>::finished, this,
            [this, watcher, index, round = reading_round] {
                // Taken, not copied: a reading may hold a hundred thousand results.
                if (round == reading_round) take_reading(index, watcher->future().takeResult());
                watcher->deleteLater();
            });
    watcher->setFuture(QtConcurrent::run(&readers, read_data_file, files.at(index).path, index));
}

void ProgressWindow::take_reading(int index, FileReading reading) {
    OpenFile& file = files[index];
    file.sentence = reading.sentence;
    file.problem = problem_of(reading);
    switch (reading.outcome) {
        case FileReading::Outcome::busy:
            file.state = FileState::busy;
            QTimer::singleShot(busy_retry_ms, this, [this, index, round = reading_round] {
                if (round == reading_round) read_file(index);
            });
            refresh_soon();
            return;
        case FileReading::Outcome::read:
            file.state = FileState::read;
            file.results = static_cast<int>(reading.results.size());
            {
                const QMap<int, int> copied = results.add(std::move(reading.results));
                int total = 0;
                int most = -1;
                for (auto each = copied.cbegin(); each != copied.cend(); ++each) {
                    total += each.value();
                    if (most < 0 || each.value() > copied.value(most)) most = each.key();
                }
                QStringList said;
                if (total > 0 && total == file.results) {
                    said << QStringLiteral("A copy of \"%1\": its results are counted once.")
                                .arg(files.at(most).path);
                } else {
                    for (auto each = copied.cbegin(); each != copied.cend(); ++each) {
                        said << QStringLiteral(
                                    "%1 of its results are also in \"%2\" and are "
                                    "counted once.")
                                    .arg(each.value())
                                    .arg(files.at(each.key()).path);
                    }
                }
                file.copy_note = said.join(QLatin1Char(' '));
            }
            results.add_players(std::move(reading.players));
            tables_stale = true;
            break;
        case FileReading::Outcome::missing:
        case FileReading::Outcome::refused:
            file.state = FileState::refused;
            break;
    }
    --pending;
    if (pending == 0) {
        if (tables_stale) refresh_tables();
        refresh_files();
    } else {
        refresh_soon();
    }
    emit file_settled(index);
}

void ProgressWindow::refresh_soon() {
    // While other files are still coming, the tables, the chart and the list
    // of files are shown again at most a few times a second, not once per
    // file: thirty files would otherwise lay out every table thirty times.
    if (refresh_waiting) return;
    // A refresh already due shows later changes too, since it looks at the state when it runs:
    // readings at 0, 100 and 250 ms are shown together at 300 ms.
    refresh_waiting = true;
    QTimer::singleShot(refresh_every_ms, this, [this] {
        // Cleared so that the next change can ask for a refresh of its own; left set, it would
        // hold back the later ones for good.
        refresh_waiting = false;
        if (tables_stale) refresh_tables();
        refresh_files();
    });
}

void ProgressWindow::refresh_files() {
    struct Line {
        int order;  // files not read first, then those still being read
        QString path;
        QList<TableCell> cells;
    };
    QList<Line> lines;
    int busy = 0;
    int reading = 0;
    int not_read = 0;
    int listed = 0;
    for (int index = 0; index < files.size(); ++index) {
        const OpenFile& file = files.at(index);
        if (file.removed) continue;
        ++listed;
        QString state;
        QString told;
        QColor colour;
        int order = 2;
        switch (file.state) {
            case FileState::reading:
                state = QStringLiteral("Reading…");
                order = 1;
                ++reading;
                break;
            case FileState::busy:
                state = QStringLiteral("Locked: waiting");
                told = QStringLiteral("Busy. ") + file.sentence;
                colour = QColor(QStringLiteral("#FFA500"));
                order = 0;
                ++busy;
                ++not_read;
                break;
            case FileState::read:
                state = file.results == 1 ? QStringLiteral("1 result")
                                          : QStringLiteral("%1 results").arg(file.results);
                if (!file.copy_note.isEmpty()) {
                    told = state + QStringLiteral(". ") + file.copy_note;
                    state += QStringLiteral(", some counted once");
                    colour = QColor(QStringLiteral("#FFA500"));
                }
                break;
            case FileState::refused:
                state = QFileInfo(file.path).isDir() ? QStringLiteral("No data file in it")
                                                     : short_state(file.problem);
                told = file.sentence;
                colour = QColor(QStringLiteral("#FF6E6E"));
                order = 0;
                ++not_read;
                break;
        }
        const QFileInfo info(file.path);
        const QString shown = info.absoluteDir().dirName() + QLatin1Char('/') + info.fileName();
        lines.append({order,
                      file.path,
                      {{shown, {}, {}, index, file.path},
                       {state, {}, colour, {}, told.isEmpty() ? state : told}}});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return std::tie(a.order, a.path) < std::tie(b.order, b.path);
    });
    QList<QList<TableCell>> rows;
    rows.reserve(lines.size());
    for (Line& line : lines) rows.append(std::move(line.cells));
    // The file chosen stays chosen while the list is shown again (a file
    // waiting for its lock shows it again every second).
    const QModelIndex current = files_view->currentIndex();
    const QVariant kept =
        current.isValid()
            ? files_model->index(current.row(), column(FilesColumn::file)).data(row_id_role)
            : QVariant();
    const int kept_column = current.isValid() ? current.column() : 0;
    files_model->set_rows(std::move(rows));
    if (kept.isValid()) {
        for (int row = 0; row < files_model->rowCount(); ++row) {
            if (files_model->index(row, column(FilesColumn::file)).data(row_id_role) == kept) {
                files_view->setCurrentIndex(files_model->index(row, kept_column));
                break;
            }
        }
    }

    const auto children = results.children().size();
    const auto stored = results.result_count();
    QString summary =
        (children == 1 ? QStringLiteral("1 child") : QStringLiteral("%1 children").arg(children)) +
        (stored == 1 ? QStringLiteral(", 1 result") : QStringLiteral(", %1 results").arg(stored));
    if (not_read > 0) {
        summary += QStringLiteral(". %1 of %2 files not read").arg(not_read).arg(listed);
        if (busy > 0) {
            summary += busy == 1 ? QStringLiteral("; 1 waits for its lock")
                                 : QStringLiteral("; %1 wait for their locks").arg(busy);
        }
        summary += QLatin1Char('.');
    }
    if (reading > 0) summary += QStringLiteral(" Reading %1 more…").arg(reading);
    files_summary->setText(summary);
    // With no child to show, the page says why: the files' states decide.
    if (chosen_child() == nullptr) show_child();
}

void ProgressWindow::refresh_tables() {
    // The children's quizzes and last day played, within the period.
    QList<QList<TableCell>> children_rows;
    for (const Child& child : results.children()) {
        const QList<int> shown = results_shown(child);
        const auto quizzes = static_cast<int>(shown.size());
        const StoredResult* last = shown.isEmpty() ? nullptr : &results.result(shown.last());
        const QString last_date = last == nullptr ? QString() : stored_text(last->date_stamp);
        const qint64 last_moment = last == nullptr ? unknown_moment : results.moment(shown.last());
        children_rows.append({{child.name, child.name.toCaseFolded(), {}, child.name},
                              {QString::number(quizzes), quizzes, {}},
                              {last_date.isEmpty() ? dash : last_date, last_moment, {}}});
    }
    tables_stale = false;
    class_stale = true;
    medians.reset();
    if (tabs->currentIndex() == 1) refresh_class();
    const QString keep = chosen;
    children_model->set_rows(std::move(children_rows));
    chosen = keep;
    choose_child(chosen);
}

void ProgressWindow::refresh_class() {
    class_stale = false;
    QList<QList<TableCell>> class_rows;
    QStringList grades;
    const QColor below_colour(QStringLiteral("#FF8A80"));
    for (const Standing& row : class_standing(results, shown_period, today())) {
        const QColor colour = row.well_below ? below_colour : QColor();
        const QString shown_name = row.name.isEmpty() ? dash : row.name;
        class_rows.append({{row.well_below ? QStringLiteral("▼ ") + shown_name : shown_name,
                            row.name.toCaseFolded(), colour, row.name},
                           {row.grade.isEmpty() ? dash : row.grade, {}, {}},
                           {row.caption, level_order(row), {}},
                           {QString::number(row.quizzes), row.quizzes, {}},
                           {QString::number(row.given_up), row.given_up, {}},
                           {score_text(row.recent_average), score_key(row.recent_average), colour},
                           {score_text(row.class_median), score_key(row.class_median), {}},
                           {mark_text(row), row.well_below ? 1 : 0, colour}});
        if (!row.grade.isEmpty() && !grades.contains(row.grade)) grades << row.grade;
    }
    grades.sort();
    const QString grade_kept = grade_choice->currentText();
    {
        QSignalBlocker quiet(grade_choice);
        grade_choice->clear();
        grade_choice->addItem(QStringLiteral("All grades"));
        grade_choice->addItems(grades);
        grade_choice->setCurrentIndex(std::max(0, grade_choice->findText(grade_kept)));
    }
    tell_value(grade_choice);
    class_sorted->set_grade(grade_choice->currentIndex() > 0 ? grade_choice->currentText()
                                                             : QString());
    class_model->set_rows(std::move(class_rows));
}

void ProgressWindow::choose_child(const QString& name) {
    QModelIndex found;
    for (int row = 0; row < children_sorted->rowCount(); ++row) {
        const QModelIndex index = children_sorted->index(row, column(ChildrenColumn::name));
        if (index.data(row_id_role).toString() == name) found = index;
    }
    if (!found.isValid() && children_sorted->rowCount() > 0) {
        found = children_sorted->index(0, 0);
    }
    if (found.isValid()) {
        // A move to another row shows the child through currentRowChanged;
        // the chart is drawn once either way.
        const bool moves = children_view->selectionModel()->currentIndex().row() != found.row();
        chosen = found.data(row_id_role).toString();
        children_view->selectionModel()->setCurrentIndex(
            found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (moves) return;
    }
    show_child();
}

// The pointer leads into results and holds until results are added or replaced, so it is for use
// at once and not to be stored. It is null when no child has the chosen name.
const Child* ProgressWindow::chosen_child() const {
    for (const Child& child : results.children()) {
        if (child.name == chosen) return &child;
    }
    return nullptr;
}

// A valid fixed_today takes the clock's place, so periods, trends and reports can be worked out
// for a set day.
QDate ProgressWindow::today() const {
    return fixed_today.isValid() ? fixed_today : QDate::currentDate();
}

// refresh_tables reaches the child's page and the class from here; exports and reports read
// shown_period when they are made.
void ProgressWindow::set_period(const Period& period) {
    shown_period = period;
    refresh_tables();
}

// The numbers are places in results.results(), not results themselves; export_child looks the rows
// up with them.
QList<int> ProgressWindow::results_shown(const Child& child) const {
    return in_period(results, child.results, shown_period, today());
}

int ProgressWindow::shown_trend() const {
    return level_choice->currentIndex();
}

// The box's own signal draws the chart; an index that is already shown changes nothing.
void ProgressWindow::show_trend(int index) {
    level_choice->setCurrentIndex(index);
}

void ProgressWindow::show_child() {
    const Child* child = chosen_child();
    child_trends.clear();
    if (child == nullptr) {
        child_title->set_whole_text(nothing_shown());
        figures_model->set_rows({});
    } else {
        child_title->set_whole_text(child->name.isEmpty() ? dash : child->name);
        child_trends = trends_of(results, *child, shown_period, today());
        place_in_class(child_trends, class_medians_now());
        QList<QList<TableCell>> rows;
        for (const Trend& trend : std::as_const(child_trends)) {
            const int quizzes = trend.finished + trend.given_up;
            rows.append({{QString::number(trend.level), trend.level, {}},
                         {difficulty_caption(trend.difficulty),
                          {},
                          QColor(difficulty_colour(trend.difficulty))},
                         {QString::number(quizzes), quizzes, {}},
                         {score_text(trend.best), score_key(trend.best), {}},
                         {score_text(trend.recent_average), score_key(trend.recent_average), {}},
                         {QString::number(trend.given_up), trend.given_up, {}}});
        }
        figures_model->set_rows(std::move(rows));
    }
    QStringList said;
    for (const Trend& trend : child_trends) said << trend.sentence;
    sentences->setText(child == nullptr ? QString()
                       : said.isEmpty() ? QStringLiteral("No quizzes in this period.")
                                        : said.join(QLatin1Char('\n')));
    sentences->setAccessibleName(sentences->text().isEmpty()
                                     ? QStringLiteral("How the child is doing")
                                     : QStringLiteral("How the child is doing: ") +
                                           sentences->text());

    // The level shown stays when the child has it; else the one played last.
    const QString kept = level_choice->currentText();
    QSignalBlocker quiet(level_choice);
    level_choice->clear();
    int shown = -1;
    int played_last = -1;
    for (int i = 0; i < child_trends.size(); ++i) {
        const Trend& trend = child_trends.at(i);
        level_choice->addItem(trend.caption);
        if (trend.caption == kept) shown = i;
        if (!trend.quizzes.isEmpty() &&
            (played_last < 0 ||
             trend.quizzes.last().day >= child_trends.at(played_last).quizzes.last().day)) {
            played_last = i;
        }
    }
    if (shown < 0) shown = played_last;
    level_choice->setCurrentIndex(shown);
    tell_value(level_choice);
    draw_chart();
}

void ProgressWindow::draw_chart() {
    const int index = level_choice->currentIndex();
    const Trend* trend =
        index >= 0 && index < child_trends.size() ? &child_trends.at(index) : nullptr;
    // The chart's description is the sentences, the one drawn first.
    QStringList said;
    if (trend != nullptr) said << trend->sentence;
    for (const Trend& other : child_trends) {
        if (&other != trend) said << other.sentence;
    }
    if (trend == nullptr) {
        // The sentence the page shows instead of a chart.
        said =
            QStringList{chosen_child() == nullptr ? nothing_shown()
                                                  : QStringLiteral("No quizzes in this period.")};
    }
    chart_view->show_trend(trend, said.join(QLatin1Char('\n')));
    QList<QList<TableCell>> rows;
    if (trend != nullptr) {
        for (const TrendStep& step : trend->steps) {
            const QString when = trend->step == Trend::Step::week
                                     ? QStringLiteral("Week of %1")
                                           .arg(step.start.toString(QStringLiteral("dd MMM yyyy")))
                                     : step.start.toString(QStringLiteral("MMMM yyyy"));
            rows.append(
                {{when, step.start, {}},
                 {QString::number(step.finished), step.finished, {}},
                 {step.average ? whole_text(*step.average) : dash, step.average.value_or(-1), {}},
                 {QString::number(step.given_up), step.given_up, {}}});
        }
    }
    steps_model->set_rows(std::move(rows));
    point_words->setText(
        trend != nullptr ? QStringLiteral("Arrow keys on the chart read its points.") : QString());
}

QString ProgressWindow::export_child(const QString& path) const {
    QList<StoredResult> rows;
    if (const Child* child = chosen_child()) {
        for (int i : results_shown(*child)) rows.append(results.result(i));
    }
    return write_file(path, results_csv(rows, file_paths));
}

QString ProgressWindow::export_class(const QString& path) const {
    // Files are read side by side and taken as each is done; the export goes
    // by the order they were opened in, and each file's rows in its own order.
    QList<StoredResult> rows;
    for (int i = 0; i < results.result_count(); ++i) {
        if (shown_period.holds(results.moment(i), today())) rows.append(results.result(i));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const StoredResult& a, const StoredResult& b) {
        return std::tie(a.file, a.row_id) < std::tie(b.file, b.row_id);
    });
    return write_file(path, results_csv(rows, file_paths));
}

void ProgressWindow::ask_open() {
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Open data files"), QFileInfo(installed_data_file()).absolutePath(),
        QStringLiteral("Data files of the game (*.db);;All files (*)"));
    // A cancelled dialog gives an empty list, for which open_files does no more than show the list
    // of files again.
    open_files(paths);
}

void ProgressWindow::ask_export(bool whole_class) {
    // Asked before the dialog, so that nobody picks a file name for an export without a child.
    if (!whole_class && chosen_child() == nullptr) {
        QMessageBox::information(this, QStringLiteral("Export"),
                                 QStringLiteral("Choose a child in the list first."));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, whole_class ? QStringLiteral("Export the class") : QStringLiteral("Export the child"),
        QDir::homePath() + QLatin1Char('/') + file_name_for(whole_class ? QString() : chosen) +
            QStringLiteral(" results.csv"),
        QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty()) return;
    const QString failure = whole_class ? export_class(path) : export_child(path);
    if (failure.isEmpty()) {
        // The export has worked, yet files still being read, locked or refused are not in it. The
        // message names them, so the result is not taken for the whole class.
        const QStringList left_out = files_left_out();
        statusBar()->showMessage(
            QStringLiteral("Exported to %1").arg(path) +
                (left_out.isEmpty() ? QString()
                                    : QStringLiteral(". ") + left_out.join(QLatin1Char(' '))),
            15000);
    } else {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Export"), failure, QMessageBox::Ok,
                        this);
        // The reason may hold a path; as plain text, a < or & in it is shown and not read as
        // markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

// A step of 1 or -1 sorts by the next or previous column, 0 turns the order round. The table with
// the focus is sorted; with the focus in neither, it is the class if its tab is in front and the
// children otherwise.
void ProgressWindow::sort_by_column(int step) {
    QTableView* view =
        class_view->hasFocus() || (!children_view->hasFocus() && tabs->currentIndex() == 1)
            ? class_view
            : children_view;
    QHeaderView* header = view->horizontalHeader();
    const int columns = header->count();
    if (columns == 0) return;
    int column = header->sortIndicatorSection();
    Qt::SortOrder order = header->sortIndicatorOrder();
    if (step == 0) {
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        // Goes round at both ends. The remainder keeps its sign in C++, hence the columns added:
        // of 3 columns, 0 with a step of -1 gives (-1 + 3) % 3 = 2, and 2 with a step of 1 gives
        // 0. A new column starts in ascending order.
        column = ((column + step) % columns + columns) % columns;
        order = Qt::AscendingOrder;
    }
    // Both tables have sorting enabled, so moving the header's arrow is what sorts the rows, just
    // as a click on the header would.
    header->setSortIndicator(column, order);
    statusBar()->showMessage(QStringLiteral("%1 sorted by %2, %3")
                                 .arg(view->accessibleName(),
                                      view->model()->headerData(column, Qt::Horizontal).toString(),
                                      order == Qt::AscendingOrder ? QStringLiteral("ascending")
                                                                  : QStringLiteral("descending")),
                             5000);
}

bool ProgressWindow::eventFilter(QObject* watched, QEvent* event) {
    // Before it runs a shortcut, Qt asks the focused widget with this event whether it wants the
    // key for itself, and a line edit says yes to its editing keys. Returning true keeps the
    // question from the line edit, and the ignored event leaves the key to the shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // The actions are looked up at each such key, so a new command with a shortcut needs no
        // entry here.
        for (const QAction* action : findChildren<QAction*>()) {
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
                event->ignore();  // not the line edit's: the shortcut runs
                return true;
            }
        }
    }
    // Other keys and events go on to the line edit as usual, so typing in the search is not
    // disturbed.
    return QMainWindow::eventFilter(watched, event);
}

void ProgressWindow::tell_value(QComboBox* box) {
    const QString name = box->property("told_as").toString();
    const QString told = box->currentText().isEmpty()
                             ? name
                             : QStringLiteral("%1: %2").arg(name, box->currentText());
    box->setAccessibleName(told);
    for (QLabel* label : box->window()->findChildren<QLabel*>()) {
        if (label->buddy() == box) label->setAccessibleName(told);
    }
}

QString ProgressWindow::short_state(FileProblem problem) {
    switch (problem) {
        case FileProblem::not_game:
            return QStringLiteral("Not a data file of the game");
        case FileProblem::damaged:
            return QStringLiteral("Damaged or not the game's");
        case FileProblem::half_saved:
            return QStringLiteral("Left half-saved");
        case FileProblem::missing:
            return QStringLiteral("No such file");
        case FileProblem::busy:
            return QStringLiteral("Locked: waiting");
        case FileProblem::reading:
            return QStringLiteral("Reading…");
        case FileProblem::none:
        case FileProblem::unreadable:
            break;
    }
    return QStringLiteral("Could not be read");
}

QString ProgressWindow::nothing_shown() const {
    int listed = 0;
    int waiting = 0;
    int read = 0;
    for (const OpenFile& file : files) {
        if (file.removed) continue;
        ++listed;
        if (file.state == FileState::reading || file.state == FileState::busy) ++waiting;
        if (file.state == FileState::read) ++read;
    }
    if (listed == 0) return QStringLiteral("Open a data file of the game");
    if (read == 0 && waiting > 0) return QStringLiteral("Waiting for the files to be read");
    if (read == 0) return QStringLiteral("None of the open files could be read");
    return QStringLiteral("No results yet");
}

QStringList ProgressWindow::files_left_out() const {
    QStringList left_out;
    for (const OpenFile& file : files) {
        if (file.removed) continue;
        const QString line = parent_line(file.path, file.problem);
        if (!line.isEmpty()) left_out << line;
    }
    return left_out;
}

const ClassMedians& ProgressWindow::class_medians_now() const {
    if (!medians) medians = class_medians(results, shown_period, today());
    return *medians;
}

ChildReport ProgressWindow::child_report_now() const {
    ChildReport report;
    if (const Child* child = chosen_child()) {
        report = child_report(results, *child, shown_period, today(), class_medians_now());
    }
    report.left_out = files_left_out();
    return report;
}

ClassReport ProgressWindow::class_report_now() const {
    ClassReport report = class_report(results, shown_period, today());
    // Filled in here because class_report is given the results, the period and the day, and not
    // the state of the files.
    report.left_out = files_left_out();
    return report;
}

QString ProgressWindow::save_child_report(const QString& path) const {
    const ChildReport report = child_report_now();
    // The lambda borrows the report, which is there until write_pdf returns; it must not be kept
    // for later drawing.
    return write_pdf(path, [&report](QPagedPaintDevice& device) { draw_report(device, report); });
}

QString ProgressWindow::save_class_report(const QString& path) const {
    const ClassReport report = class_report_now();
    // The report's type picks the draw_report that runs, so the same lambda draws the class here.
    return write_pdf(path, [&report](QPagedPaintDevice& device) { draw_report(device, report); });
}

ReportsWritten ProgressWindow::save_every_report(const QString& folder) const {
    return write_every_report(folder, results, shown_period, today(), files_left_out());
}

// Leads either to a PDF at a path the user gives or to a print preview. The report is made after
// the checks, and for a PDF after the dialog, so files read while it was open are in it.
void ProgressWindow::ask_report(bool whole_class, bool as_pdf) {
    const Child* child = chosen_child();
    // A class report needs no child, so child may be null below; it is used only where whole_class
    // is false.
    if (!whole_class && child == nullptr) {
        QMessageBox::information(this, QStringLiteral("Report"),
                                 QStringLiteral("Choose a child in the list first."));
        return;
    }
    if (as_pdf) {
        // A name of the child's own, not "child.pdf" for every child; the
        // characters no file name may hold become "_".
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save the report as PDF"),
            QDir::homePath() + QStringLiteral("/%1 progress.pdf")
                                   .arg(file_name_for(whole_class ? QString() : child->name)),
            QStringLiteral("PDF files (*.pdf)"));
        if (path.isEmpty()) return;
        // save_child_report looks the child up again. The pointer from above is not used here, as
        // a reading taken while the dialog was open may have changed results.
        const QString failure = whole_class ? save_class_report(path) : save_child_report(path);
        const QStringList left_out = files_left_out();
        if (failure.isEmpty()) {
            statusBar()->showMessage(
                QStringLiteral("Report saved as %1").arg(path) +
                    (left_out.isEmpty() ? QString()
                                        : QStringLiteral(". ") + left_out.join(QLatin1Char(' '))),
                15000);
        } else {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Report"), failure,
                            QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // With a full page the painter starts at the corner of the paper and not of the printable
    // area, so the margins are left to draw_report.
    printer.setFullPage(true);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(whole_class ? QStringLiteral("Class report")
                                       : QStringLiteral("Child's report"));
    // Made once, before the preview opens. The preview may ask to be painted several times, and
    // files may be read meanwhile; its pages keep the same figures throughout. The report that was
    // not asked for stays empty.
    const ChildReport for_child = whole_class ? ChildReport{} : child_report_now();
    const ClassReport for_class = whole_class ? class_report_now() : ClassReport{};
    // References are enough here: exec() below does not return until the preview is closed, and
    // the reports live until after that.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* on) {
        if (whole_class) {
            draw_report(*on, for_class);
        } else {
            draw_report(*on, for_child);
        }
    });
    preview.exec();
}
