// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/report.h"

#include "progress/data_files.h"
#include "progress/trend_chart.h"

#include <QChart>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSet>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// A page is laid out in points, on A4: 595 wide.
constexpr double page_width = 595;
constexpr double margin = 40;
constexpr double body = page_width - 2 * margin;

QFont font_of(double size, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(std::lround(size)));
    font.setBold(bold);
    return font;
}

QString figure(const std::optional<double>& value) {
    return value ? whole_text(*value) : QStringLiteral("-");
}

// Whether `text` holds a character that only the colour emoji font draws: a
// PDF keeps that font without outlines, and a viewer shows nothing there.
bool has_emoji(const QString& text) {
    const QList<uint> code_points = text.toUcs4();
    return std::any_of(code_points.begin(), code_points.end(),
                       [](uint c) { return c >= 0x1F000 && c < 0x20000; });
}

// What `draw` draws into `box`, as a picture of 300 dots per inch: the
// colour emoji font reaches a PDF without outlines, so a name with an emoji
// is printed this way to show on paper too.
template <typename Draw>
void draw_as_picture(QPainter& painter, const QRectF& box, Draw&& draw) {
    constexpr double scale = 300.0 / 72;  // a unit of the page is a point
    QImage picture((box.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter on(&picture);
    on.setRenderHint(QPainter::TextAntialiasing);
    on.scale(scale, scale);
    on.setFont(painter.font());
    on.setPen(painter.pen());
    draw(on, QRectF(QPointF(0, 0), box.size()));
    on.end();
    painter.drawImage(box, picture);
}

// A line of outside text (a name) as drawText draws it; one with an emoji in
// it as a picture.
void draw_name(QPainter& painter, const QRectF& box, int flags, const QString& text) {
    if (!has_emoji(text)) {
        painter.drawText(box, flags, text);
        return;
    }
    draw_as_picture(painter, box,
                    [&](QPainter& on, const QRectF& area) { on.drawText(area, flags, text); });
}

// Outside text (a name) wrapped to `box`'s width, at word boundaries or,
// for a word wider than the box, anywhere; its line breaks kept. One with an
// emoji is drawn as a picture, as draw_name does. Answers the height used.
double draw_wrapped_name(QPainter& painter, const QRectF& box, const QString& text) {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QRectF needs =
        painter.boundingRect(QRectF(box.topLeft(), QSizeF(box.width(), 1e6)), text, option);
    const QRectF used(box.topLeft(), QSizeF(box.width(), needs.height()));
    if (!has_emoji(text)) {
        painter.drawText(used, text, option);
    } else {
        draw_as_picture(painter, used,
                        [&](QPainter& on, const QRectF& area) { on.drawText(area, text, option); });
    }
    return used.height();
}

// An entry of the key under a report's charts: a series' name and mark.
struct KeyEntry {
    enum class Mark { square, dot, line, dashed };
    QString name;
    Mark mark = Mark::dot;
    QColor colour;
    bool operator==(const KeyEntry&) const = default;
};

// A page being filled from the top down. A report of more than one page says
// on each, under its margin, whose report it is and which page of how many.
class Sheet {
public:
    Sheet(QPagedPaintDevice& on, QPainter& with) : device(on), painter(with) { start(); }
    double y = margin;
    double bottom = 0;
    int pages = 1;
    int total = 1;  // known once the table has planned its pages
    QString title;

    void start() {
        // Whatever the device's resolution, one unit is a point of the page.
        const double height = page_width * device.height() / std::max(1, device.width());
        painter.setWindow(0, 0, static_cast<int>(page_width), static_cast<int>(height));
        painter.setViewport(0, 0, device.width(), device.height());
        bottom = height - margin;
        y = margin;
    }
    void next_page() {
        footer();
        device.newPage();
        ++pages;
        start();
    }
    // The last page's footer, when there is more than one page.
    void finish() { footer(); }

    // One line, shortened with "…" to the width; answers its height.
    void line(const QString& text, const QFont& font, double left = margin, double width = body) {
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        draw_name(painter, QRectF(left, y, width, metrics.height()),
                  Qt::AlignLeft | Qt::AlignVCenter,
                  metrics.elidedText(text, Qt::ElideRight, width));
        y += metrics.height();
    }
    // A title of outside text, whole: wrapped, never cut.
    void title_line(const QString& text, const QFont& font) {
        painter.setFont(font);
        y += draw_wrapped_name(painter, QRectF(margin, y, body, bottom - y), text);
    }
    // Text wrapped to the width.
    void paragraph(const QString& text, const QFont& font) {
        painter.setFont(font);
        QRectF used;
        painter.drawText(QRectF(margin, y, body, bottom - y), Qt::TextWordWrap | Qt::AlignLeft,
                         text, &used);
        y += used.height();
    }
    // A table with a header row, its captions wrapped to their columns;
    // `widths` are shares of the body. A row is never split: the rows that
    // do not fit go on the next page, under the header again.
    void table(const QStringList& headers, const QList<QStringList>& rows,
               const QList<double>& widths, const QList<bool>& marked = {}) {
        const QFont head = font_of(8, true);
        const QFont cell = font_of(8);
        const double row_height = QFontMetricsF(cell).height() + 4;
        double head_height = row_height;
        for (qsizetype i = 0; i < headers.size() && i < widths.size(); ++i) {
            const QRectF needs = QFontMetricsF(head).boundingRect(
                QRectF(0, 0, widths.at(i) * body - 4, 1000), Qt::TextWordWrap, headers.at(i));
            head_height = std::max(head_height, needs.height() + 4);
        }
        auto rule = [&] {
            painter.setPen(QPen(QColor(QStringLiteral("#9E9E9E")), 0.5));
            painter.drawLine(QPointF(margin, y), QPointF(margin + body, y));
            painter.setPen(Qt::black);
        };
        auto draw_head = [&] {
            double x = margin;
            painter.setFont(head);
            for (qsizetype i = 0; i < headers.size() && i < widths.size(); ++i) {
                const double width = widths.at(i) * body;
                painter.drawText(QRectF(x + 2, y, width - 4, head_height - 2),
                                 Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, headers.at(i));
                x += width;
            }
            y += head_height;
            rule();
        };
        auto draw_row = [&](const QStringList& cells, bool strong) {
            double x = margin;
            painter.setFont(strong ? head : cell);
            const QFontMetricsF metrics(painter.font());
            for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i) {
                const double width = widths.at(i) * body;
                // A cell is one line: a name's line breaks show as spaces.
                QString text = cells.at(i);
                for (QChar& c : text) {
                    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
                        c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
                        c = QLatin1Char(' ');
                    }
                }
                draw_name(painter, QRectF(x + 2, y, width - 4, row_height),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, width - 4));
                x += width;
            }
            y += row_height;
            rule();
        };
        // How many rows a page holds under the header from `top` (one at
        // least), and so how many pages the table takes.
        auto holds = [&](double top) {
            return std::max(1, static_cast<int>((bottom - top - head_height) / row_height));
        };
        // Too near the bottom for the header and a row: the table starts on
        // the next page (counted before this one's footer is drawn).
        const bool moves = y + head_height + row_height > bottom;
        const qsizetype first = std::min<qsizetype>(rows.size(), holds(moves ? margin : y));
        total = pages + (moves ? 1 : 0) +
                static_cast<int>((rows.size() - first + holds(margin) - 1) / holds(margin));
        if (moves) next_page();
        qsizetype r = 0;
        for (qsizetype on_page = first; r < rows.size(); on_page = holds(margin)) {
            if (r > 0) next_page();
            draw_head();
            for (const qsizetype end = std::min(rows.size(), r + on_page); r < end; ++r) {
                draw_row(rows.at(r), r < marked.size() && marked.at(r));
            }
        }
        if (rows.isEmpty()) draw_head();
    }
    // A trend's chart in a box of the page.
    void chart(const Trend& trend, const QRectF& box) {
        QGraphicsScene scene;
        QChart* made = make_trend_chart(trend, print_palette(), font_of(7),
                                        box.width() > body / 2 ? 6 : 3, 0.6);
        // One key under all the charts says what their marks are.
        made->legend()->setVisible(false);
        for (QAbstractSeries* series : made->series()) {
            KeyEntry entry{series->name(), KeyEntry::Mark::line, {}};
            if (const auto* dots = qobject_cast<QScatterSeries*>(series)) {
                entry.mark = dots->markerShape() == QScatterSeries::MarkerShapeRectangle
                                 ? KeyEntry::Mark::square
                                 : KeyEntry::Mark::dot;
                entry.colour = dots->color();
            } else if (const auto* line = qobject_cast<QXYSeries*>(series)) {
                entry.colour = line->pen().color();
                if (line->pen().style() == Qt::DashLine) entry.mark = KeyEntry::Mark::dashed;
            }
            if (!key.contains(entry)) key.append(entry);
        }
        made->setTitle(trend.caption);
        made->setTitleFont(font_of(9, true));
        made->setTitleBrush(Qt::black);
        made->setBackgroundRoundness(0);
        scene.addItem(made);
        made->setGeometry(QRectF(QPointF(0, 0), box.size()));
        made->setAnimationOptions(QChart::NoAnimation);
        // The chart places its series when its layout is done.
        QEvent layout_request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(made, &layout_request);
        scene.render(&painter, box, QRectF(QPointF(0, 0), box.size()));
        painter.setPen(QPen(QColor(QStringLiteral("#9E9E9E")), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        painter.setPen(Qt::black);
    }

    // The key of the charts drawn so far, on one line.
    void chart_key() {
        const QFont font = font_of(9);
        const QFontMetricsF metrics(font);
        const double middle = y + metrics.height() / 2;
        double x = margin;
        painter.setFont(font);
        for (const KeyEntry& entry : key) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(entry.colour);
            switch (entry.mark) {
                case KeyEntry::Mark::square:
                    painter.drawRect(QRectF(x + 2, middle - 3.5, 7, 7));
                    break;
                case KeyEntry::Mark::dot:
                    painter.drawEllipse(QPointF(x + 5.5, middle), 3, 3);
                    break;
                case KeyEntry::Mark::line:
                    painter.setPen(QPen(entry.colour, 2));
                    painter.drawLine(QPointF(x, middle), QPointF(x + 14, middle));
                    break;
                case KeyEntry::Mark::dashed:
                    painter.setPen(QPen(entry.colour, 1.2, Qt::DashLine));
                    painter.drawLine(QPointF(x, middle), QPointF(x + 14, middle));
                    break;
            }
            painter.setPen(Qt::black);
            painter.setBrush(Qt::NoBrush);
            const double width = metrics.horizontalAdvance(entry.name);
            painter.drawText(QRectF(x + 18, y, width + 1, metrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, entry.name);
            x += 18 + width + 16;
        }
        if (!key.isEmpty()) y += metrics.height() + 4;
    }

private:
    void footer() {
        if (total < 2) return;
        const QFont font = font_of(8);
        painter.setFont(font);
        const double height = QFontMetricsF(font).height();
        draw_name(painter, QRectF(margin, bottom + 12, body, height),
                  Qt::AlignRight | Qt::AlignVCenter,
                  QStringLiteral("%1, page %2 of %3")
                      .arg(QFontMetricsF(font).elidedText(title, Qt::ElideRight, body / 2))
                      .arg(pages)
                      .arg(total));
    }

    QPagedPaintDevice& device;
    QPainter& painter;
    QList<KeyEntry> key;
};

void header(Sheet& sheet, const QString& title, const QStringList& lines) {
    sheet.title = title;
    sheet.title_line(title, font_of(18, true));
    sheet.y += 4;
    for (const QString& text : lines) sheet.line(text, font_of(10));
    sheet.y += 8;
}

// The files of the game the figures leave out, one plain line each, at the
// end: a new page when the last is full.
void files_left_out(Sheet& sheet, const QStringList& left_out) {
    if (left_out.isEmpty()) return;
    const QFont font = font_of(9);
    const double height = QFontMetricsF(font).height();
    sheet.y += 8;
    for (const QString& line : left_out) {
        if (sheet.y + 2 * height > sheet.bottom) sheet.next_page();
        sheet.paragraph(line, font);
    }
}

QString made_line(QDate today) {
    return QStringLiteral("Made on %1").arg(today.toString(QStringLiteral("dd MMM yyyy")));
}

}  // namespace

ChildReport child_report(const ClassResults& from, const Child& child, const Period& period,
                         QDate today, const ClassMedians& medians) {
    ChildReport report;
    report.name = child.name;
    report.grade = grade_of(from, child);
    report.period = period.caption(today);
    report.made = made_line(today);
    report.trends = trends_of(from, child, period, today);
    place_in_class(report.trends, medians);
    return report;
}

ClassReport class_report(const ClassResults& from, const Period& period, QDate today) {
    ClassReport report;
    report.period = period.caption(today);
    report.made = made_line(today);
    report.rows = class_standing(from, period, today);
    report.children = static_cast<int>(from.children().size());
    return report;
}

int draw_report(QPagedPaintDevice& device, const ChildReport& report) {
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    Sheet sheet(device, painter);
    header(sheet, QStringLiteral("Progress of %1").arg(report.name),
           {QStringLiteral("Grade: %1 · Period: %2 · %3")
                .arg(report.grade.isEmpty() ? QStringLiteral("-") : report.grade, report.period,
                     report.made)});

    sheet.line(QStringLiteral("How it is going"), font_of(12, true));
    QStringList said;
    for (const Trend& trend : report.trends) said << QStringLiteral("• ") + trend.sentence;
    sheet.paragraph(said.isEmpty() ? QStringLiteral("No quizzes in this period.")
                                   : said.join(QLatin1Char('\n')),
                    font_of(10));
    sheet.y += 8;
    if (report.trends.isEmpty()) {
        // Nothing to chart or count: the sentence says so, no empty chart.
        files_left_out(sheet, report.left_out);
        sheet.finish();
        return sheet.pages;
    }

    // One small chart per level and difficulty, the most played first, as
    // many as the page holds beside the table.
    QList<const Trend*> charted;
    for (const Trend& trend : report.trends) charted.append(&trend);
    std::stable_sort(charted.begin(), charted.end(), [](const Trend* a, const Trend* b) {
        return a->quizzes.size() > b->quizzes.size();
    });
    // One chart across the page, or up to four in two columns.
    constexpr int most_charts = 4;
    const double gap = 10;
    const bool alone = charted.size() == 1;
    const double chart_width = alone ? body : (body - gap) / 2;
    const double chart_height = alone ? 220 : 165;
    for (qsizetype i = 0; i < charted.size() && i < most_charts; ++i) {
        const double x = margin + static_cast<double>(i % 2) * (chart_width + gap);
        sheet.chart(*charted.at(i), QRectF(x, sheet.y, chart_width, chart_height));
        if (alone || i % 2 == 1 || i + 1 == std::min<qsizetype>(charted.size(), most_charts)) {
            sheet.y += chart_height + gap;
        }
    }
    sheet.chart_key();
    if (charted.size() > most_charts) {
        sheet.line(QStringLiteral("%1 more levels are in the table below, without a chart.")
                       .arg(charted.size() - most_charts),
                   font_of(9));
    }
    sheet.y += 4;
    sheet.line(QStringLiteral("Figures"), font_of(12, true));
    QList<QStringList> rows;
    for (const Trend& trend : report.trends) {
        rows.append({trend.caption, QString::number(trend.finished),
                     QString::number(trend.given_up), figure(trend.best), figure(trend.average),
                     figure(trend.recent_average)});
    }
    sheet.table(
        {QStringLiteral("Level"), QStringLiteral("Finished"), QStringLiteral("Given up"),
         QStringLiteral("Best"), QStringLiteral("Average"), QStringLiteral("Last five finished")},
        rows, {0.28, 0.12, 0.12, 0.16, 0.16, 0.16});
    files_left_out(sheet, report.left_out);
    sheet.finish();
    return sheet.pages;
}

int draw_report(QPagedPaintDevice& device, const ClassReport& report) {
    QPainter painter(&device);
    Sheet sheet(device, painter);
    int below = 0;
    for (const Standing& row : report.rows) below += row.well_below ? 1 : 0;
    header(sheet, QStringLiteral("Progress of the class"),
           {QStringLiteral("Period: %1 · %2").arg(report.period, report.made)});
    sheet.paragraph(
        QStringLiteral("%1 children. Recent average: of each child's last five finished quizzes "
                       "at that level; quizzes given up are counted apart. %2 marked ▼ (in "
                       "bold): well below the class median, under %3 % of it, or giving up more "
                       "than half of the quizzes at that level.")
            .arg(report.children)
            .arg(below == 1 ? QStringLiteral("1 row is") : QStringLiteral("%1 rows are").arg(below))
            .arg(static_cast<int>(well_below_share * 100)),
        font_of(9));
    sheet.y += 6;
    QList<QStringList> rows;
    QList<bool> marked;
    for (const Standing& row : report.rows) {
        rows.append({row.well_below ? QStringLiteral("▼ ") + row.name : row.name,
                     row.grade.isEmpty() ? QStringLiteral("-") : row.grade, row.caption,
                     QString::number(row.quizzes), QString::number(row.given_up),
                     figure(row.recent_average), figure(row.class_median)});
        marked.append(row.well_below);
    }
    sheet.table({QStringLiteral("Name"), QStringLiteral("Grade"), QStringLiteral("Level"),
                 QStringLiteral("Quizzes"), QStringLiteral("Given up"),
                 QStringLiteral("Recent average"), QStringLiteral("Class median")},
                rows, {0.28, 0.10, 0.25, 0.085, 0.085, 0.10, 0.10}, marked);
    files_left_out(sheet, report.left_out);
    sheet.finish();
    return sheet.pages;
}

QString write_pdf(const QString& path, const std::function<void(QPagedPaintDevice&)>& draw) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        {
            QPdfWriter writer(&file);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(300);
            writer.setTitle(QStringLiteral("Zelvaro Progress report"));
            draw(writer);
        }
        if (file.commit()) return {};
    }
    return QStringLiteral("The report could not be saved as %1: %2")
        .arg(QStringLiteral("“%1”").arg(path), file.errorString());
}

ReportsWritten write_every_report(const QString& folder, const ClassResults& from,
                                  const Period& period, QDate today, const QStringList& left_out) {
    ReportsWritten written;
    const QString where = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QDir().mkpath(where) || !QFileInfo(where).isDir() || !QFileInfo(where).isWritable()) {
        written.failure = QStringLiteral(
                              "The reports could not be written: the folder “%1” cannot be made or "
                              "written to.")
                              .arg(where);
        return written;
    }
    // Names compare case-folded: two children told apart only by case
    // would share a file where the file system ignores case.
    QSet<QString> taken{QStringLiteral("class report")};
    auto free_path = [&](const QString& base) {
        for (int n = 1;; ++n) {
            const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
            QString path = QDir(where).filePath(name + QStringLiteral(".pdf"));
            const QFileInfo there(path);
            if (taken.contains(name.toCaseFolded())) continue;
            if (there.exists() || there.isSymLink()) {
                // Not ours: never written over, nor its name in another case.
                taken.insert(name.toCaseFolded());
                continue;
            }
            taken.insert(name.toCaseFolded());
            return path;
        }
    };
    const ClassMedians medians = class_medians(from, period, today);
    ClassReport whole = class_report(from, period, today);
    whole.left_out = left_out;
    taken.remove(QStringLiteral("class report"));
    const QString class_path = free_path(QStringLiteral("Class report"));
    for (const Child& child : from.children()) {
        ChildReport report = child_report(from, child, period, today, medians);
        report.left_out = left_out;
        const QString path = free_path(safe_file_name(child.name));
        const QString failure =
            write_pdf(path, [&report](QPagedPaintDevice& device) { draw_report(device, report); });
        if (!failure.isEmpty()) {
            written.failure = failure;
            return written;
        }
        written.files << path;
    }
    const QString failure =
        write_pdf(class_path, [&whole](QPagedPaintDevice& device) { draw_report(device, whole); });
    if (!failure.isEmpty()) {
        written.failure = failure;
        return written;
    }
    written.files << class_path;
    return written;
}
