// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the window, screen switching and the theme's fonts.

#include "app/theme.h"
#include "fakes.h"
#include "store/game_database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Qt::StringLiterals;

namespace {

// Unlike screens_in(), runs no deletions first: what the window holds right now.
QList<QWidget*> screens_now(QWidget& window) {
    QList<QWidget*> screens;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) screens << child;
    }
    return screens;
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { theme::apply(*qApp); }

    // Started where there is no display, both programs say so in one plain
    // line and end with status 1, whether none is set or the one set cannot
    // be opened.
    void no_display_is_said_in_one_line_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("display");
        // The build names the programs (ctest sets these).
        const QString game = qEnvironmentVariable("ZELVARO_GAME_BIN");
        const QString progress = qEnvironmentVariable("ZELVARO_PROGRESS_BIN");
        QTest::newRow("game, none set") << game << "";
        QTest::newRow("game, one that is not there") << game << ":97";
        QTest::newRow("progress, none set") << progress << "";
    }
    void no_display_is_said_in_one_line() {
        QFETCH(QString, program);
        QFETCH(QString, display);
        if (program.isEmpty()) QSKIP("run by ctest, which names the programs");
        QTemporaryDir folder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
            environment.remove(QString::fromLatin1(name));
        }
        if (!display.isEmpty()) environment.insert(u"DISPLAY"_s, display);
        // A UTF-8 locale, as a desktop session has: in the C locale Qt adds
        // its own lines about the locale before ours.
        environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(folder.path());
        run.start(program, {});
        QVERIFY(run.waitForFinished(20000));
        const QString said = QString::fromUtf8(run.readAllStandardError());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 1);
        QCOMPARE(said.count(u'\n'), 1);
        QVERIFY2(said.startsWith(QFileInfo(program).fileName() + u": "_s), qPrintable(said));
        QVERIFY2(said.contains(u"start it from a desktop session"_s), qPrintable(said));
        QVERIFY2(!said.contains(u"plugin"_s), qPrintable(said));
        QVERIFY(QDir(folder.path()).isEmpty());  // no data file made for nothing
    }

    void first_start_prepares_everything() {
        GameOnFakes game;
        OrbelleApp& app = *game.app;
        QCOMPARE(game.window.windowTitle(), u"Primary School Zelvaro Game"_s);
        const QSize screen = game.window.screen()->size();
        QCOMPARE(game.window.frameGeometry().topLeft(), QPoint(0, 0));
        QCOMPARE(game.window.size(), screen);
        QVERIFY(!(game.window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)));

        // Nobody is logged in and no quiz is under way: the game waits on the
        // home screen.
        QVERIFY(!app.user_data);
        QVERIFY(!app.timer_active && !app.can_answer && !app.is_surrendered);
        QVERIFY(screens_in(&game.window).value(0)->findChild<QWidget*>(u"home_screen"_s));

        QVERIFY(QFile::exists(game.database_path()));
        SQLite::Database db(game.database_path().toStdString());
        QVERIFY(db.tableExists("players"));
        QVERIFY(db.tableExists("scoreboard"));
        QCOMPARE(screens_now(game.window).size(), 1);
        QVERIFY(game.world.boxes.shown.isEmpty());
    }

    // A file that is not a database stops the start with a box naming it, and
    // is left exactly as it was.
    void damaged_file_stops_the_start() {
        QTemporaryDir directory;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(directory.path());
        const QByteArray junk = QByteArray("not a database, just a child's drawing ").repeated(100);
        {
            QFile file(u"kelvora_data.db"_s);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(junk);
        }
        FakeWorld world;
        QWidget window;
        const auto game = start_game(&window, world.services());
        QDir::setCurrent(previous);

        QVERIFY(!game);
        QCOMPARE(world.boxes.shown.size(), 1);
        QCOMPARE(world.boxes.shown[0].kind, u"error"_s);
        QCOMPARE(world.boxes.shown[0].title, u"Error"_s);
        QVERIFY(world.boxes.shown[0].text.contains(directory.filePath(u"kelvora_data.db"_s)));
        QVERIFY(world.boxes.shown[0].text.contains(u"not a database"_s));
        QFile file(directory.filePath(u"kelvora_data.db"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), junk);
    }

    // A button whose click rebuilds the screen it sits on: the old screen
    // leaves the window at once and is deleted only after the click is over.
    // An open message box and the next screen stay; a pop-up of the old screen
    // goes.
    void clearing_keeps_one_screen_and_open_boxes() {
        GameOnFakes game;
        OrbelleApp& app = *game.app;
        auto* box =
            new QMessageBox(QMessageBox::Question, u"Surrender"_s, u"Save score and quit?"_s,
                            QMessageBox::Yes | QMessageBox::No, &game.window);
        auto* screen = new QWidget;
        auto* button = new QPushButton(u"rebuild"_s, screen);
        auto* popup = new QWidget(button, Qt::ToolTip | Qt::FramelessWindowHint);
        popup->show();
        QPointer<QWidget> old_screen = screen;
        game.window.layout()->addWidget(screen);
        QWidget* next = nullptr;
        QObject::connect(button, &QPushButton::clicked, button, [&] {
            app.clear_ui();
            next = new QWidget;
            game.window.layout()->addWidget(next);
            button->setText(u"still here"_s);  // the clicked button is still alive
        });
        const QList<QWidget*> before = screens_now(game.window);
        button->click();

        QCOMPARE(screens_now(game.window), QList<QWidget*>{next});
        QVERIFY(!popup->isVisible());
        flush_deletions();
        QVERIFY(old_screen.isNull());
        for (QWidget* gone : before) QVERIFY(!screens_now(game.window).contains(gone));
        QCOMPARE(box->parent(), &game.window);
        delete box;
    }

    // "Impact" must never draw as symbols: the chain leads to a real text face.
    void fonts_follow_their_chains_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QStringList>("acceptable");
        QTest::newRow("impact") << int(theme::Family::impact)
                                << QStringList{u"Impact"_s, u"Roboto Condensed"_s,
                                               u"DejaVu Sans Condensed"_s};
        QTest::newRow("helvetica")
            << int(theme::Family::helvetica)
            << QStringList{u"Helvetica"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s};
        QTest::newRow("courier") << int(theme::Family::courier)
                                 << QStringList{u"Courier New"_s, u"Liberation Mono"_s,
                                                u"DejaVu Sans Mono"_s};
    }
    void fonts_follow_their_chains() {
        QFETCH(int, family);
        QFETCH(QStringList, acceptable);
        const QFont font = theme::font(theme::Family(family), 30);
        const QFontInfo resolved(font);
        QVERIFY2(acceptable.contains(resolved.family()), qPrintable(resolved.family()));
        QVERIFY(QFontMetrics(font).inFont(QChar(u'Z')));
    }

    // Each family is looked up alone; the chain is the one the whole list of
    // installed families gives, whether the preferred family is there or not.
    void chains_as_the_installed_families_give_data() {
        QTest::addColumn<QStringList>("wanted");
        const auto row = [](const char* name, const QStringList& wanted) {
            QTest::newRow(name) << wanted;
        };
        row("impact", {u"Impact"_s, u"Roboto Condensed"_s, u"DejaVu Sans Condensed"_s});
        row("helvetica", {u"Helvetica"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s});
        row("courier", {u"Courier New"_s, u"Liberation Mono"_s, u"DejaVu Sans Mono"_s});
        row("installed leader", {u"DejaVu Sans"_s, u"No Such Family"_s, u"DejaVu Sans Mono"_s});
        row("other case", {u"dejavu sans"_s, u"LIBERATION SANS"_s});
        row("style of a family", {u"DejaVu Sans Condensed"_s, u"DejaVu Sans Bold"_s});
        row("none installed", {u"No Such Family"_s, u"Nor This One"_s, u"Nor That"_s});
        row("an alias only", {u"Helvetica"_s, u"sans-serif"_s});
        // fontconfig knows this family by a second name; Qt lists it by its first.
        row("second name", {u"\u6587\u6cc9\u9a7f\u5fae\u7c73\u9ed1"_s, u"DejaVu Sans"_s});
    }
    void chains_as_the_installed_families_give() {
        QFETCH(QStringList, wanted);
        const QStringList installed = QFontDatabase::families();
        QStringList expected;
        for (const QString& family : wanted) {
            if (installed.contains(family, Qt::CaseInsensitive)) expected << family;
        }
        if (expected.isEmpty()) expected = wanted.mid(1);
        QCOMPARE(theme::installed_first(wanted), expected);
    }

    // The stand-in for Impact is drawn bold, Impact itself as it is.
    void stand_in_is_bold_only_for_impact() {
        const bool impact = QFontDatabase::families().contains(u"Impact"_s, Qt::CaseInsensitive);
        QCOMPARE(theme::font(theme::Family::impact, 20).bold(), !impact);
        QVERIFY(!theme::font(theme::Family::helvetica, 20).bold());
        QVERIFY(theme::font(theme::Family::helvetica, 20, theme::bold).bold());
    }

    // A bar the leaderboard needs shows with the screen. Shown later, it
    // would paint its place (and every see-through widget under it) once more
    // after the screen's first painting.
    void needed_bar_shows_with_the_screen() {
        GameOnFakes game;
        const GameDatabase db(game.database_path());
        for (int i = 0; i < 15; ++i) {
            db.add_result({u"Player %1"_s.arg(i),
                           9,
                           40 * i,
                           1 + i % 4,
                           u"advance"_s,
                           u"09:05"_s,
                           u"05 Mar 2026"_s,
                           u"FINISHED"_s,
                           {}});
        }
        game.app->show_profile_selection();
        auto* rows = game.window.findChild<QScrollArea*>(u"leaderboard_rows"_s);
        QVERIFY(rows);
        game.window.show();
        // Before any event is handled, so before the first painting.
        QVERIFY(rows->verticalScrollBar()->isVisible());
        // And where the queued decision would have put it.
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));
        QCoreApplication::processEvents();
        QVERIFY(rows->verticalScrollBar()->isVisible());
        QCOMPARE(rows->viewport()->width() + rows->verticalScrollBar()->width(), rows->width());
    }

    void start_window_renders() {
        ONLY_WHEN_LOOKING();
        GameOnFakes game;
        game.window.resize(1920, 1080);
        game.window.show();
        const QImage image = game.window.grab().toImage();
        QVERIFY(image.save(screenshot_path(u"start_window"_s)));
        QCOMPARE(image.size(), QSize(1920, 1080));
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
