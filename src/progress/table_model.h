// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One cell of a read-only table: the text shown (always plain text, never
// markup), the value it sorts by and an optional text colour.
struct TableCell {
    QString text;
    QVariant sort_key;  // the text itself when left empty
    QColor colour;      // the view's text colour when invalid
};

// A read-only table for the progress window's views: rows of cells under
// column headers, given whole. Qt::UserRole answers each cell's sort key, so a
// QSortFilterProxyModel sorts numbers as numbers and dates as dates.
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
