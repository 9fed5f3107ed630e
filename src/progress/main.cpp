// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme.h"
#include "app/window_system.h"
#include "progress/data_files.h"
#include "progress/progress_window.h"
#include "progress/report.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>

#include <cstdio>
#include <memory>

namespace {

// The program's options. The parser is made before the window's application,
// so that --help and --version answer where there is no display at all.
QCommandLineOption reports_option() {
    return {
        QStringLiteral("reports"),
        QStringLiteral("Without a window: writes every child's report as a PDF of its own, and the "
                       "class report, into <folder> (made when missing; a file already there is "
                       "never written over), then exits: 0 once written, 1 when the folder cannot "
                       "be written, 2 when no file could be read."),
        QStringLiteral("folder")};
}

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Shows the results stored in the game's data files, per child and per "
                       "class. Files are only read, never changed."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(reports_option());
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Data files, or folders holding them at any depth, to read together as "
                       "one class (default: the installed game's own data file)."),
        QStringLiteral("[files or folders...]"));
}

// True when the command line asks for help or the version: those answer on
// the terminal, without a window. (Other options, Qt's own among them, go to
// the window's application, which takes Qt's before the parser sees them.)
bool answers_without_window(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        if (word == "--") return false;
        if (word == "-h" || word == "--help" || word == "-?" || word == "--help-all" ||
            word == "-v" || word == "--version") {
            return true;
        }
    }
    return false;
}

// Whether the command line asks for the reports without a window.
bool writes_reports(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        if (word == "--") return false;
        if (word == "--reports" || word.startsWith("--reports=")) return true;
    }
    return false;
}

void say(FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

// Reads the files named and writes every report into `folder`.
int write_reports(const QString& folder, QStringList files) {
    if (files.isEmpty()) files << installed_data_file();
    QStringList left_out;
    int read = 0;
    const ClassResults results = read_class(files, left_out, read);
    for (const QString& line : left_out) say(stderr, line);
    if (read == 0) {
        say(stderr, QStringLiteral("No report was written: none of the files named could be "
                                   "read as a data file of the game."));
        return 2;
    }
    const ReportsWritten written =
        write_every_report(folder, results, Period{}, QDate::currentDate(), left_out);
    if (!written.failure.isEmpty()) {
        say(stderr, written.failure);
        return 1;
    }
    for (const QString& file : written.files) say(stdout, file);
    say(stdout, QStringLiteral("%1 reports written.").arg(written.files.size()));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::unique_ptr<QCoreApplication> application;
    // The reports need fonts and the charts, not a display: without one they
    // are drawn off screen.
    if (writes_reports(argc, argv) && !answers_without_window(argc, argv) &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (answers_without_window(argc, argv)) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        application = application_or_exit(argc, argv, "zelvaro-progress");
    }
    QCoreApplication::setApplicationName(QStringLiteral("zelvaro-progress"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVARO_VERSION));

    QCommandLineParser parser;
    describe(parser);
    // Prints the help or version and exits with 0, or names an unknown
    // option and exits with 1.
    parser.process(*application);
    if (qobject_cast<QApplication*>(application.get()) == nullptr) return 0;  // not reached

    if (parser.isSet(QStringLiteral("reports"))) {
        return write_reports(parser.value(QStringLiteral("reports")), parser.positionalArguments());
    }
    QStringList files = parser.positionalArguments();
    if (files.isEmpty()) files << installed_data_file();

    auto& gui = *qobject_cast<QApplication*>(application.get());
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelvaro Progress"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zelvaro.Progress"));
    theme::apply(gui);

    ProgressWindow window;
    window.open_files(files);
    window.show();
    return QApplication::exec();
}
