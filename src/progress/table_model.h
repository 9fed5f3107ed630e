// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

// What a table cell answers besides its text: the value it sorts by, and
// what its row stands for.
inline constexpr int sort_key_role = Qt::UserRole;
inline constexpr int row_id_role = Qt::UserRole + 1;

// The columns of the window's tables, in their order.
enum class ChildrenColumn { name, quizzes, last_played, count };
enum class FilesColumn { file, state, count };
enum class FiguresColumn { level, difficulty, quizzes, best, recent_average, given_up, count };
enum class StepsColumn { when, finished, average, given_up, count };
enum class ClassColumn {
    name,
    grade,
    level,
    quizzes,
    given_up,
    recent_average,
    class_median,
    below,
    count
};

// A column's number, as Qt's models count them.
template <typename Column>
constexpr int column(Column which) {
    return static_cast<int>(which);
}

// One cell of a read-only table: the text shown (always plain text, never
// markup), the value it sorts by and an optional text colour.
struct TableCell {
    TableCell(QString shown = {}, QVariant sort = {}, QColor text_colour = {}, QVariant row_id = {},
              QString told = {})
        : text(std::move(shown)),
          sort_key(std::move(sort)),
          colour(text_colour),
          id(std::move(row_id)),
          full(std::move(told)) {}
    QString text;
    QVariant sort_key;  // the text itself when left empty
    QColor colour;      // the view's text colour when invalid
    QVariant id;        // what the row stands for (row_id_role), e.g. a name as stored
    QString full;       // the tool tip and what a screen reader says, when not `text`
};

// A read-only table for the progress window's views: rows of cells under
// column headers, given whole. sort_key_role answers each cell's sort key, so
// a QSortFilterProxyModel sorts numbers as numbers and dates as dates;
// row_id_role answers its id.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(QStringList headers, QObject* parent = nullptr);

    void set_rows(QList<QList<TableCell>> rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headers;
    QList<QList<TableCell>> cells;
};
