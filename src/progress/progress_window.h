// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "progress/class_results.h"
#include "progress/data_files.h"
#include "progress/report.h"
#include "progress/trend.h"

#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class FittedLabel;
class QLineEdit;
class QTableView;
class QTabWidget;
class TableModel;
class TrendChart;

// The class table's rows that hold the search text in the name and, when
// one is chosen, are of that grade (column 1).
class ClassFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void set_grade(const QString& shown);

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QString grade;
};

// The grown-ups' window over one or more of the game's data files, read
// together as one class: the children with a search, the chosen child's
// chart and figures per level and difficulty, a class view with each
// child's best per level, and CSV export.
//
// Files are read on worker threads of the window's own, so a large or locked
// file never stops the window, and the toolkit's shared threads, which help
// it paint, never wait behind a class's files. A locked file is tried again
// every second until it can be read, and said to be busy meanwhile. A file
// that cannot be read is named in a plain sentence in the list of files;
// the others are read all the same.
class ProgressWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;

    // Starts reading each of `paths` that is not open yet (an absolute path
    // compares, so the same file named twice is read once); a folder stands
    // for every data file under it (data_files_under).
    void open_files(const QStringList& paths);

    // Writes the chosen child's results, or the whole class's, to `path` as
    // CSV. Answers an empty text on success, else the sentence the window
    // shows for it.
    QString export_child(const QString& path) const;
    QString export_class(const QString& path) const;

    // The chosen child's report, or the class's, over the period: what it
    // says, and the same drawn as PDF to `path` (an empty text on success,
    // else the sentence the window shows for it). Files not read (locked,
    // refused) are named in it.
    ChildReport child_report_now() const;
    ClassReport class_report_now() const;
    QString save_child_report(const QString& path) const;
    QString save_class_report(const QString& path) const;
    // Every child's report and the class's into `folder`, over the period
    // shown (write_every_report).
    ReportsWritten save_every_report(const QString& folder) const;

    const ClassResults& class_results() const { return results; }
    // True while some file is still being read or waits for its lock.
    bool loading() const { return pending > 0; }
    // Shows the child of that name, if any.
    void choose_child(const QString& name);

    // The stretch of time the chart, the tables, the reports and the export
    // cover; "the last 4 weeks" count back from `today()`.
    void set_period(const Period& period);
    const Period& period() const { return shown_period; }
    QDate today() const;
    void set_today(QDate day) { fixed_today = day; }

    // The chosen child's trends in the period, one per level and difficulty;
    // the chart shows the one at `shown_trend()`.
    const QList<Trend>& trends() const { return child_trends; }
    int shown_trend() const;
    void show_trend(int index);

signals:
    // Emitted each time a file has been read or refused.
    void file_settled(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class FileState { reading, busy, read, refused };
    struct OpenFile {
        QString path;
        FileState state = FileState::reading;
        QString sentence;
        FileProblem problem = FileProblem::reading;
        int results = 0;
        QString copy_note;  // which earlier file held its results already
        bool removed = false;
    };

    // Once the window manager has put its frame on: window and frame within
    // the screen's free area, the status line on screen.
    void fit_to_screen();
    // The parts of the window, made in the order Tab takes them.
    void make_commands();
    QWidget* make_children_and_files(QWidget* parent);
    void make_child_page();
    void make_class_page();
    void read_file(int index);
    void remove_file(int index);
    void take_reading(int index, FileReading reading);
    // Shows the tables and the list of files again in a moment.
    void refresh_soon();
    void refresh_tables();
    void refresh_class();
    void refresh_files();
    // Names a drop-down, and the label that is its buddy, with its value.
    static void tell_value(QComboBox* box);
    // A file's state in a few words, for its line in the list of files.
    static QString short_state(FileProblem problem);
    void show_child();
    void draw_chart();
    // The chosen child's results in the period.
    QList<int> results_shown(const Child& child) const;
    const Child* chosen_child() const;
    void ask_open();
    void ask_export(bool whole_class);
    void ask_report(bool whole_class, bool as_pdf);
    // Sorts the children's table, or the class's when it has the focus or is
    // shown, by the column `step` columns on from the sorted one (ascending),
    // or with `step` 0 in the other order; the status line says how.
    void sort_by_column(int step);
    // One plain line for each file of the game the figures leave out, and
    // why (parent_line); files that are not the game's are not named.
public:
    QStringList files_left_out() const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QThreadPool readers;  // the files' readings
    ClassResults results;
    QList<OpenFile> files;
    QStringList file_paths;  // as exported: indexed by StoredResult::file
    int pending = 0;
    int reading_round = 0;  // readings of an earlier round are dropped
    bool tables_stale = false;
    bool refresh_waiting = false;
    bool class_stale = true;
    bool fitted = false;
    QString chosen;
    Period shown_period;
    QDate fixed_today;
    QList<Trend> child_trends;
    // What the child's page says when there is no child to show: no file
    // open, files still waiting, none readable, or no results.
    QString nothing_shown() const;
    // The class's medians for the results and period shown, worked out
    // when first asked for.
    const ClassMedians& class_medians_now() const;
    mutable std::optional<ClassMedians> medians;

    TableModel* children_model;
    QSortFilterProxyModel* children_sorted;
    TableModel* figures_model;
    TableModel* class_model;
    ClassFilter* class_sorted;
    QComboBox* grade_choice;
    TableModel* files_model;
    QTableView* files_view;
    QLabel* files_summary;
    QAction* remove_action;
    QLineEdit* search;
    QTableView* children_view;
    QTableView* class_view;
    FittedLabel* child_title;
    QLabel* sentences;
    QLabel* point_words;
    QComboBox* level_choice;
    QComboBox* period_choice;
    QDateEdit* from_day;
    QDateEdit* to_day;
    TrendChart* chart_view;
    TableModel* steps_model;
    QTabWidget* tabs;
};

// Where the installed game keeps its data file: $XDG_DATA_HOME/zelvaro, or
// ~/.local/share/zelvaro when that is unset or not an absolute path, as the
// game's launcher decides.
QString installed_data_file();
