// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "progress/class_results.h"
#include "progress/trend.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;
class QPagedPaintDevice;

// What a child's report says: drawn once, on a preview, a printer or a PDF.
struct ChildReport {
    QString name;
    QString grade;
    QString period;        // Period::caption
    QString made;          // "Made on 16 Dec 2025 from 2 data files"
    QStringList left_out;  // sentences naming the files not read
    QList<Trend> trends;
};

// What the class's report says: per child and level, the recent average of
// finished quizzes and the quizzes given up, beside the class median.
struct ClassReport {
    QString period;
    QString made;
    QStringList left_out;
    QList<Standing> rows;
    int children = 0;
};

// The child's trends, each placed in the class by `medians` (class_medians
// of the same results and period).
ChildReport child_report(const ClassResults& from, const Child& child, const Period& period,
                         QDate today, const ClassMedians& medians);
ClassReport class_report(const ClassResults& from, const Period& period, QDate today);

// Draws a report on `device` (an A4 page in portrait, a preview's or
// printer's, or a QPdfWriter): black text on white, every series told apart
// by its shape as well as its colour. A child's report is one page; the
// class's takes more when its rows do not fit. Answers the pages drawn.
int draw_report(QPagedPaintDevice& device, const ChildReport& report);
int draw_report(QPagedPaintDevice& device, const ClassReport& report);

// Writes a report to `path` as PDF. Answers an empty text on success, else a
// plain sentence naming the file.
QString write_pdf(const QString& path, const std::function<void(QPagedPaintDevice&)>& draw);

// Every child's report as a PDF of its own (named after the child,
// safe_file_name) and the class report ("Class report.pdf"), written into
// `folder` (made when missing). A file already there is never written over:
// the report takes the next free name ("Ali (2).pdf"). Answers the files
// written, or in `failure` a plain sentence when the folder cannot be
// written.
struct ReportsWritten {
    QStringList files;
    QString failure;
};
ReportsWritten write_every_report(const QString& folder, const ClassResults& from,
                                  const Period& period, QDate today, const QStringList& left_out);
