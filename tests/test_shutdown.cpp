// SPDX-License-Identifier: GPL-3.0-or-later
// A kept result outlives the game: real game processes, real files and real
// signals. The test runs this program again as the game (--game), which
// plays and surrenders when told on its standard input.

#include "app/orbelle_app.h"
#include "app/services.h"
#include "app/shutdown.h"
#include "records.h"
#include "store/game_database.h"
#include "store/kept_journal.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The game as main() starts it, with boxes that print their title instead of
// waiting for a click. "surrender" on standard input starts a quiz of Ali's
// and surrenders it.
int run_game(int argc, char** argv, const QString& folder) {
    QApplication application(argc, argv);
    QDir::setCurrent(folder);
    QWidget window;
    Services services = real_services(&window);
    services.error = [](const QString& title, const QString& text) {
        say(QStringLiteral("box: ") + title + QStringLiteral(": ") + text.left(60));
    };
    services.inform = services.error;
    services.ask = [](const QString&, const QString&) {
        return true;
    };
    const auto game = start_game(&window, services);
    if (!game) return 1;
    end_quietly_on_shutdown(game.get(), &window);
    window.show();

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &window, [&] {
        char line[64] = {};
        if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0) return;
        if (qstrncmp(line, "signals", 7) == 0) {
            // Far more signals than the socket holds bytes: the handler must
            // neither block nor leave errno changed.
            for (int sent = 1; sent <= 5000; ++sent) {
                errno = EDOM;
                std::raise(SIGHUP);
                if (errno != EDOM) {
                    say(QStringLiteral("errno changed at signal %1").arg(sent));
                    return;
                }
            }
            say(QStringLiteral("errno kept"));
            return;
        }
        game->login_player(QStringLiteral("Ali"), qint64{9}, QStringLiteral("Darjah 3"));
        window.findChild<QPushButton*>(QStringLiteral("level2_beginner"))->click();
        window.findChild<QPushButton*>(QStringLiteral("surrender"))->click();
        say(QStringLiteral("ended"));
    });
    say(QStringLiteral("ready"));
    return application.exec();
}

}  // namespace

class ShutdownTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("kelvora_data.db")); }

    int stored() const {
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
        return db.execAndGet("SELECT count(*) FROM scoreboard WHERE name = 'Ali'").getInt();
    }

    // A game process and all it has said.
    struct Game {
        QProcess process;
        QString heard;
        // Waits until the game has said `words`.
        bool said(const QString& words) {
            while (!heard.contains(words)) {
                if (!process.waitForReadyRead(20000)) {
                    qWarning("the game said: %s", qPrintable(heard));
                    return false;
                }
                heard += QString::fromUtf8(process.readAll());
            }
            return true;
        }
        void stop(int signal) { ::kill(static_cast<pid_t>(process.processId()), signal); }
    };

    std::unique_ptr<Game> start() {
        auto game = std::make_unique<Game>();
        game->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        game->process.start(QCoreApplication::applicationFilePath(), {u"--game"_s, folder.path()});
        if (!game->said(u"ready"_s)) return nullptr;
        return game;
    }

private slots:
    // Signals in a burst: the game neither hangs in its handler nor changes
    // the errno of the code it interrupted, and ends once, as SIGHUP ends a
    // program.
    void a_burst_of_signals() {
        auto game = start();
        QVERIFY(game);
        game->process.write("signals\n");
        QVERIFY(game->said(u"errno"_s));
        QVERIFY2(game->heard.contains(u"errno kept"_s), qPrintable(game->heard));
        QVERIFY(game->process.waitForFinished(20000));
        QCOMPARE(game->process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game->process.exitCode(), 128 + SIGHUP);
    }

    // A quiz ends while another program holds the file; then the game is
    // killed, or told to stop, before the file is free. The next start
    // stores the result, once.
    void a_kept_result_outlives_the_game_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("free_before_the_signal");
        QTest::newRow("SIGKILL") << SIGKILL << false;
        QTest::newRow("SIGTERM, still locked") << SIGTERM << false;
        QTest::newRow("SIGTERM, free again") << SIGTERM << true;
        QTest::newRow("SIGHUP, free again") << SIGHUP << true;
    }
    void a_kept_result_outlives_the_game() {
        QFETCH(int, signal);
        QFETCH(bool, free_before_the_signal);
        QFile::remove(path());
        QFile::remove(journal_beside(path()));
        GameDatabase(path()).init_database();

        auto game = start();
        QVERIFY(game);
        std::optional<SQLite::Database> holder;
        holder.emplace(path().toStdString(), SQLite::OPEN_READWRITE);
        holder->exec("BEGIN EXCLUSIVE");
        game->process.write("surrender\n");
        QVERIFY(game->said(u"ended"_s));
        QVERIFY(game->heard.contains(u"box: Score kept: Your score is safe!"_s));
        if (free_before_the_signal) holder.reset();

        const qsizetype boxes_before = game->heard.count(u"box:"_s);
        game->stop(signal);
        QVERIFY(game->process.waitForFinished(20000));
        if (signal == SIGKILL) {
            QCOMPARE(game->process.exitStatus(), QProcess::CrashExit);
        } else {
            // Ended as closing the window does, with no box in the way,
            // and with the status a shell expects after that signal.
            QCOMPARE(game->process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(game->process.exitCode(), 128 + signal);
            game->heard += QString::fromUtf8(game->process.readAll());
            QCOMPARE(game->heard.count(u"box:"_s), boxes_before);
        }
        holder.reset();
        QCOMPARE(stored(), free_before_the_signal ? 1 : 0);

        for (int run = 0; run < 2; ++run) {
            auto next = start();
            QVERIFY(next);
            QCOMPARE(stored(), 1);
            next->stop(SIGTERM);
            QVERIFY(next->process.waitForFinished(20000));
            QCOMPARE(next->process.exitCode(), 128 + SIGTERM);
        }
        QCOMPARE(stored(), 1);
        QVERIFY(journal_entries(journal_beside(path())).isEmpty());
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--game") == 0) {
        return run_game(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    QApplication application(argc, argv);
    ShutdownTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_shutdown.moc"
