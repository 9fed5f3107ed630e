// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/table_model.h"

#include <utility>

// Answers Qt's views and proxies from a table held whole in memory, one cell and role at a time.
// The headers are set at construction; set_rows replaces all rows together, and data then reads
// them by row and column. The column count comes from the headers alone, so a row may hold fewer
// cells than there are columns.
TableModel::TableModel(QStringList column_headers, QObject* parent)
    : QAbstractTableModel(parent), headers(std::move(column_headers)) {}

// Views and proxies drop their indexes and read everything anew only because the swap stands
// between the two reset calls.
void TableModel::set_rows(QList<QList<TableCell>> rows) {
    beginResetModel();
    cells = std::move(rows);
    endResetModel();
}

// A valid parent is a cell, and cells of a flat table have no children.
int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cells.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= cells.size() ||
        index.column() >= cells.at(index.row()).size()) {
        return {};
    }
    const TableCell& cell = cells.at(index.row()).at(index.column());
    switch (role) {
        case Qt::DisplayRole:
            return cell.text;
        case Qt::AccessibleTextRole:
            // Read with its column's name: "Quizzes: 5", not a bare "5".
            return QStringLiteral("%1: %2").arg(
                index.column() < headers.size() ? headers.at(index.column()) : QString(),
                cell.full.isEmpty() ? cell.text : cell.full);
        case Qt::ToolTipRole:
            // A tool tip that looks like markup is shown as markup; a stored
            // name such as "<b>Tom</b>" must show its brackets.
            return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
                .arg((cell.full.isEmpty() ? cell.text : cell.full).toHtmlEscaped());
        case sort_key_role:
            // Without a key the text is compared, which puts "10" before "9".
            return cell.sort_key.isValid() ? cell.sort_key : QVariant(cell.text);
        case row_id_role:
            return cell.id;
        case Qt::ForegroundRole:
            // An empty answer leaves the colour to the view.
            return cell.colour.isValid() ? QVariant(cell.colour) : QVariant();
        default:
            return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < headers.size() &&
        (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)) {
        return headers.at(section);
    }
    // Row headers take Qt's own numbering.
    return QAbstractTableModel::headerData(section, orientation, role);
}
