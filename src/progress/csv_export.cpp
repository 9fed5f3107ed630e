// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/csv_export.h"

#include "progress/class_results.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

QString field(const QString& value) {
    QString text = value;
    static const QString formula_starts = QStringLiteral("=+-@\t\r");
    // The apostrophe goes in before the quoting below, so it ends up inside the quotes: `=A1,B1`
    // becomes `"'=A1,B1"`.
    if (!text.isEmpty() && formula_starts.contains(text.front())) text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added; the other way round, the
        // enclosing quotes would be doubled too.
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

// Numbers as they are; only texts can start a formula.
QString field(const DbValue& value) {
    // The stored type decides, not the look of the value: a text "-5" gains an apostrophe, a REAL
    // -5.5 does not.
    if (std::holds_alternative<QString>(value)) return field(std::get<QString>(value));
    return stored_text(value);
}

}  // namespace

QByteArray results_csv(const QList<StoredResult>& results, const QStringList& files) {
    QString text =
        QStringLiteral("name,age,score,level,difficulty,date_stamp,time_stamp,status,file\r\n");
    for (const StoredResult& result : results) {
        // An index outside `files` gives an empty last field, so the row still has its nine
        // columns.
        const QString file =
            result.file >= 0 && result.file < files.size() ? files.at(result.file) : QString();
        // The order here must match the header row above.
        const QStringList row{
            field(result.name),       field(result.age),        field(result.score),
            field(result.level),      field(result.difficulty), field(result.date_stamp),
            field(result.time_stamp), field(result.status),     field(file)};
        text += row.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString write_file(const QString& path, const QByteArray& contents) {
    const QString file = QFileInfo(path).absoluteFilePath();
    QSaveFile out(file);
    // A failed open or short write skips commit(), and QSaveFile then drops its temporary file
    // when destroyed.
    if (out.open(QIODevice::WriteOnly) && out.write(contents) == contents.size() && out.commit()) {
        return {};
    }
    // Both values go in through one arg() call, so a "%2" within the path is not replaced.
    return QStringLiteral(
               "The export could not be written to \"%1\": %2. Choose another folder or name, "
               "or free some space on the disk, then export again.")
        .arg(file, out.errorString());
}
