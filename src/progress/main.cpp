// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme.h"
#include "progress/progress_window.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelvaro-progress"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zelvaro Progress"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zelvaro.Progress"));
    theme::apply(application);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows the results stored in the game's data files, per child and per "
                       "class. Files are only read, never changed."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Data files to read together as one class (default: the installed "
                       "game's own data file)."),
        QStringLiteral("[files...]"));
    parser.process(application);

    QStringList files = parser.positionalArguments();
    if (files.isEmpty()) files << installed_data_file();

    ProgressWindow window;
    window.open_files(files);
    window.show();
    return QApplication::exec();
}
