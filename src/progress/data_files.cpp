// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/data_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {

// Turns paths given by the user into one set of class results, with plain sentences for the files
// that could not be used. read_class drives it: data_files_under expands each path, read_data_file
// screens a file before handing it to read_results, and problem_of and parent_line turn a failed
// reading into a line for the report. Failures travel as a FileReading with an outcome and a
// sentence, and the sentence's wording is itself used to classify refusals. safe_file_name stands
// apart and makes a child's name usable as a file name.
FileReading said(FileReading::Outcome outcome, const QString& sentence) {
    FileReading reading;
    reading.outcome = outcome;
    reading.sentence = sentence;
    return reading;
}

QString quoted(const QString& path) {
    return QStringLiteral("\"%1\"").arg(path);
}

}  // namespace

// A path that is not a folder comes back as it is, even when nothing exists there, so that
// read_data_file can report it as missing.
QStringList data_files_under(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir()) return {path};
    QStringList found;
    QDirIterator walk(info.absoluteFilePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = walk.next();
        if (file.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) found << file;
    }
    // The walk gives no fixed order. Sorting keeps it repeatable, and with it the file indices
    // that read_class hands out by position.
    std::sort(found.begin(), found.end());
    return found;
}

FileReading read_data_file(const QString& path, int file_index) {
    const QFileInfo info(path);
    const QString file = quoted(info.absoluteFilePath());
    if (info.isDir()) {
        return said(FileReading::Outcome::refused,
                    QStringLiteral("%1 is a folder, not a data file. Open it with Open folder "
                                   "to read every data file in it.")
                        .arg(file));
    }
    if (!info.exists()) {
        return said(FileReading::Outcome::missing,
                    QStringLiteral("There is no file %1. Check its name and folder; the "
                                   "disk or stick it was on may have been taken out.")
                        .arg(file));
    }
    // Tested before the header, so an empty file gets its own sentence instead of being called
    // something other than a database.
    if (info.size() == 0) {
        return said(FileReading::Outcome::refused,
                    QStringLiteral("The file %1 is empty: it holds no results. It is left "
                                   "exactly as it is.")
                        .arg(file));
    }
    // Every database file begins with these 16 bytes; a file without them
    // is some other kind of file altogether.
    QFile in(info.absoluteFilePath());
    // A file that cannot be opened here is not refused: it goes on to read_results, whose answer
    // then counts.
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray start = in.read(16);
        // The text has 15 characters; the length 16 takes in its closing zero byte, which belongs
        // to the header. A file shorter than 16 bytes fails the comparison too.
        if (start != QByteArray("SQLite format 3", 16)) {
            return said(FileReading::Outcome::refused,
                        QStringLiteral("The file %1 is not a data file of the game: it is not "
                                       "a database at all. It is left exactly as it is.")
                            .arg(file));
        }
    }
    return read_results(path, file_index);
}

// Rewording a refusal sentence without changing the matching words here makes that refusal fall
// through to unreadable, which changes what the report says.
FileProblem problem_of(const FileReading& reading) {
    switch (reading.outcome) {
        case FileReading::Outcome::read:
            return FileProblem::none;
        case FileReading::Outcome::busy:
            return FileProblem::busy;
        case FileReading::Outcome::missing:
            return FileProblem::missing;
        case FileReading::Outcome::refused:
            break;
    }
    // The refusals are told apart by their sentences, which read_data_file
    // and read_results make (a test holds them to it).
    const QString& said = reading.sentence;
    auto says = [&said](const char* words) {
        return said.contains(QLatin1String(words));
    };
    if (says("is a folder, not a data file") || says("is empty: it holds no results") ||
        says("it is not a database at all") || says("is a database, but not a data file")) {
        return FileProblem::not_game;
    }
    if (says("or it is damaged")) return FileProblem::damaged;
    if (says("was left half-saved")) return FileProblem::half_saved;
    return FileProblem::unreadable;
}

QString parent_line(const QString& path, FileProblem problem) {
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().dirName();
    // Files with this standard name are told apart by their folder: "Aminah/kelvora_data.db" gives
    // "The file from Aminah". Directly under a root there is no folder name, so the file name is
    // used.
    const QString file = info.fileName() == QLatin1String("kelvora_data.db") && !folder.isEmpty()
                             ? QStringLiteral("The file from %1").arg(folder)
                             : QStringLiteral("The file %1").arg(info.fileName());
    const QString what = [problem]() -> QString {
        switch (problem) {
            case FileProblem::reading:
                return QStringLiteral("was still being read");
            case FileProblem::busy:
                return QStringLiteral("was locked by another program");
            case FileProblem::missing:
                return QStringLiteral("was not found");
            case FileProblem::damaged:
                return QStringLiteral("is damaged");
            case FileProblem::half_saved:
                return QStringLiteral("was left half-saved");
            case FileProblem::unreadable:
                return QStringLiteral("could not be read");
            // Neither case gives a line: the empty text tells read_class to add nothing to
            // left_out.
            case FileProblem::none:
            case FileProblem::not_game:
                break;
        }
        return {};
    }();
    if (what.isEmpty()) return {};
    // Both values go in with one arg call, so a "%2" inside a file name is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2: quizzes stored there are not in this report").arg(file, what);
}

// Different names can give the same result ("a/b" and "a:b" both become "a_b"), so a caller
// writing several files must keep them apart itself.
QString safe_file_name(const QString& name) {
    QString made;
    made.reserve(name.size());
    const QString refused = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : name) {
        if (c.unicode() < 32 || c.unicode() == 127 || refused.contains(c)) {
            made += QLatin1Char('_');
        } else if (c.isSpace()) {
            // Runs of spaces shrink to one. Tabs and line breaks do not get here: as control
            // characters they have already become "_".
            if (!made.endsWith(QLatin1Char(' '))) made += QLatin1Char(' ');
        } else {
            made += c;
        }
    }
    auto trim = [&made] {
        while (!made.isEmpty() &&
               (made.startsWith(QLatin1Char(' ')) || made.startsWith(QLatin1Char('.')))) {
            made.remove(0, 1);
        }
        while (!made.isEmpty() &&
               (made.endsWith(QLatin1Char(' ')) || made.endsWith(QLatin1Char('.')))) {
            made.chop(1);
        }
    };
    trim();
    // At most 60 characters, never half of a pair of UTF-16 code units.
    if (made.size() > 60) {
        qsizetype keep = 60;
        if (made.at(keep - 1).isHighSurrogate()) --keep;
        made.truncate(keep);
        // The cut can leave a space or a dot at the end, so the ends are trimmed again.
        trim();
    }
    if (made.isEmpty()) return QStringLiteral("child");
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Windows reserves these names, with or without an extension: "con.txt" becomes "child
    // con.txt". The prefix comes after the cut, so such a name may exceed 60 characters.
    if (device.match(made).hasMatch()) made.prepend(QStringLiteral("child "));
    return made;
}

// `read` is reset, while `left_out` is only added to. `tries` counts all attempts at a busy file:
// 3 means one reading and up to two more, each after a one-second sleep that blocks the calling
// thread. Even 0 reads once.
ClassResults read_class(const QStringList& paths, QStringList& left_out, int& read, int tries) {
    ClassResults results;
    read = 0;
    QStringList files;
    QSet<QString> seen;
    for (const QString& given : paths) {
        for (const QString& path : data_files_under(given)) {
            const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
            // A file named both by itself and through its folder is read once.
            if (seen.contains(absolute)) continue;
            seen.insert(absolute);
            files << absolute;
        }
    }
    for (int index = 0; index < files.size(); ++index) {
        // The index is the place in `files`, and files that fail keep theirs, so the indices
        // stored in results may have gaps.
        FileReading reading = read_data_file(files.at(index), index);
        for (int tried = 1; reading.outcome == FileReading::Outcome::busy && tried < tries;
             ++tried) {
            QThread::sleep(1);
            reading = read_data_file(files.at(index), index);
        }
        if (reading.outcome == FileReading::Outcome::read) {
            ++read;
            results.add(std::move(reading.results));
            results.add_players(std::move(reading.players));
            continue;
        }
        const QString line = parent_line(files.at(index), problem_of(reading));
        if (!line.isEmpty()) left_out << line;
    }
    return results;
}
