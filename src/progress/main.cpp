// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme.h"
#include "app/window_system.h"
#include "progress/progress_window.h"

#include <QApplication>
#include <QCommandLineParser>

#include <memory>

namespace {

// The program's options. The parser is made before the window's application,
// so that --help and --version answer where there is no display at all.
void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Shows the results stored in the game's data files, per child and per "
                       "class. Files are only read, never changed."));
    parser.addHelpOption();
    parser.addVersionOption();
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

}  // namespace

int main(int argc, char* argv[]) {
    std::unique_ptr<QCoreApplication> application;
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
