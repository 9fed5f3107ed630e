// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

// One cell of a read-only table: the text shown (always plain text, never
// markup), the value it sorts by and an optional text colour.
struct TableCell {
    TableCell(QString shown = {}, QVariant sort = {}, QColor text_colour = {}, QVariant row_id = {})
        : text(std::move(shown)),
          sort_key(std::move(sort)),
          colour(text_colour),
          id(std::move(row_id)) {}
    QString text;
    QVariant sort_key;  // the text itself when left empty
    QColor colour;      // the view's text colour when invalid
    QVariant id;        // what the row stands for (Qt::UserRole + 1), e.g. a name as stored
};

// A read-only table for the progress window's views: rows of cells under
// column headers, given whole. Qt::UserRole answers each cell's sort key, so a
// QSortFilterProxyModel sorts numbers as numbers and dates as dates;
// Qt::UserRole + 1 answers its id.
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
