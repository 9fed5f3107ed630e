// SPDX-License-Identifier: GPL-3.0-or-later
// Text from outside the program (names a child types, values an odd data file
// holds) is data: shown as typed on one line, never read as markup, and never
// wider than its place, on every screen that shows it.

#include "app/fitted_text.h"
#include "app/theme.h"
#include "fakes.h"
#include "lobby/board_line.h"
#include "store/stored_text.h"
#include "text/capitalised.h"
#include "text/outside_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(BoardColumn)

namespace {

const QString nested_tables = u"<table><tr><td>"_s.repeated(20) + u"X"_s;

template <typename T = QWidget>
T* find(QWidget& window, const QString& name) {
    flush_deletions();
    return window.findChild<T*>(name);
}

// What every screen must hold to: each label is plain text on one line, and
// the window is no larger than its screen.
void check_screen(QWidget& window) {
    flush_deletions();
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY2(!label->text().contains(u'\n'), qPrintable(label->text().left(40)));
    }
    for (const BoardLine* line : window.findChildren<BoardLine*>()) {
        for (const BoardLine::Shown& cell : line->cells()) {
            QVERIFY2(!cell.text.contains(u'\n'), qPrintable(cell.text.left(40)));
        }
    }
    const QSize screen = window.screen()->size();
    QVERIFY2(window.width() <= screen.width() && window.height() <= screen.height(),
             qPrintable(u"%1x%2"_s.arg(window.width()).arg(window.height())));
}

// The label shows `whole` (or its beginning and "…"), and a shortened one
// keeps the whole text for screen readers (or `spoken`, where they get the
// same in words).
void check_shows(const QWidget* widget, const QString& shown, const QString& whole,
                 const QString& spoken = {}) {
    QVERIFY2(shows(shown, whole), qPrintable(shown.left(60) + u" / "_s + whole.left(60)));
    if (shown != one_line(whole)) {
        QCOMPARE(widget->accessibleName(), spoken.isEmpty() ? whole : spoken);
        QVERIFY(!widget->toolTip().isEmpty());
    }
}

BoardLine* leaderboard_line(QWidget& window, int row) {
    return static_cast<BoardLine*>(window.findChildren<QWidget*>(u"leaderboard_row"_s).at(row));
}

// Cell `column` of leaderboard line `row` draws `whole` on one line (or its
// beginning and "…"), within its column; a screen reader reads all of what it
// stands for (`stored`, where `whole` is already cut from it), and a
// shortened cell shows all of that as its tooltip.
void check_cell(QWidget& window, int row, BoardColumn column, const QString& whole,
                const QString& stored = {}) {
    const QString stands_for = stored.isEmpty() ? whole : stored;
    BoardLine* line = leaderboard_line(window, row);
    const BoardLine::Shown& cell = board_cell(line, column);
    const QString header = QString::fromLatin1(head_of(column).header) + u": "_s;
    QVERIFY2(shows(cell.text, whole),
             qPrintable(header + cell.text.left(60) + u" / "_s + whole.left(60)));
    const bool shortened = cell.text != one_line(stands_for);
    QCOMPARE(header + board_spoken(line, column), header + stands_for);
    // Read the same way in the line's reading as a row.
    const QString in_row = capitalised(QString::fromLatin1(head_of(column).header)) + u' ' +
                           board_spoken(line, column).simplified();
    QVERIFY2(line->accessibleName().contains(in_row), qPrintable(in_row.left(60)));
    const QRect place = line->cell_rect(place_of(column));
    QHelpEvent hover(QEvent::ToolTip, place.center(), line->mapToGlobal(place.center()));
    QCoreApplication::sendEvent(line, &hover);
    QCOMPARE(QToolTip::text(), shortened ? tooltip_for(stands_for) : QString());
    QToolTip::hideText();
    // A column grows for a long text only up to half as much again as its
    // minimum width, so every column stays under its header.
    QVERIFY(place.width() <= 250 * 3 / 2);
}

// The leaderboard's own cut of a long name: 18 characters and "..".
QString board_name(const QString& name) {
    const QList<uint> characters = name.toUcs4();
    if (characters.size() <= 20) return name;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), 18) +
           u".."_s;
}

}  // namespace

class OutsideTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { theme::apply(*qApp); }

    // A name goes in through the form (or, past what the form takes, straight
    // into the file), and is then shown by the level menu, the results
    // screen's way back, the leaderboard and the profile list.
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("bold markup") << "<b>bold</b>";
        QTest::newRow("picture markup") << "<img src=i.png>";
        QTest::newRow("nested tables") << nested_tables;
        QTest::newRow("ampersand") << "a&amp;b";
        QTest::newRow("Tom & Jerry") << "Tom & Jerry";
        QTest::newRow("300 characters") << u"Wm"_s.repeated(150);
        QTest::newRow("100 000 characters") << u"W"_s.repeated(100000);
        QTest::newRow("right to left") << "محمد علي";
        QTest::newRow("emoji") << "Zoë 😀 👩‍👩‍👧";
        QTest::newRow("control characters") << u"a\nb\tc\x01"_s + u"d\u2028e"_s;
        QTest::newRow("NUL inside") << u"Ali"_s + QChar(0) + u"Baba"_s;
        QTest::newRow("right-to-left override") << u"\u202EAli Baba"_s;
    }
    void names() {
        QFETCH(QString, name);
        GameOnFakes game;
        QWidget& window = game.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        if (name.size() <= 300 && !name.contains(QChar(0))) {
            find<QLineEdit>(window, u"entry_name"_s)->setText(name);
            find<QLineEdit>(window, u"entry_age"_s)->setText(u"9"_s);
            find<QPushButton>(window, u"start"_s)->click();
        } else {
            GameDatabase(game.database_path()).add_player(name, 9, u"Darjah 3"_s);
            game.app->show_profile_selection();
            find<QPushButton>(window, u"profile"_s)->click();
        }
        QVERIFY(game.world.boxes.shown.isEmpty());
        QCOMPARE(game.app->user_data->name, name);

        check_screen(window);
        auto* greeting = find<QLabel>(window, u"greeting"_s);
        check_shows(greeting, greeting->text(), u"WELCOME, "_s + isolated(name.toUpper()) + u"!"_s);

        find<QPushButton>(window, u"level1_beginner"_s)->click();
        check_screen(window);
        game.app->handle_surrender();
        check_screen(window);
        find<QPushButton>(window, u"main_menu"_s)->click();
        check_screen(window);

        check_cell(window, 0, BoardColumn::name, board_name(name), name);
        auto* profile = find<QPushButton>(window, u"profile"_s);
        // "&&" shows one "&"; a lone "&" would be eaten as a shortcut marker.
        QString caption = profile->text();
        QVERIFY(!QString(caption).remove(u"&&"_s).contains(u'&'));
        caption.replace(u"&&"_s, u"&"_s);
        check_shows(profile, caption, u"📌 "_s + isolated(name) + u" (Darjah 3)"_s,
                    name + u", Darjah 3"_s);
        QVERIFY(profile->width() <= find(window, u"profiles"_s)->width());
        QCOMPARE(stored_results(game.database_path()).first().name, name);
    }

    // Bytes a file holds as text that are not UTF-8 show as their value, each
    // on its own; valid UTF-8 around them shows as it is.
    void bytes_that_are_not_utf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("Kid") << u"Kid"_s;
        QTest::newRow("letters of other scripts")
            << QByteArray("Zo\xc3\xab \xf0\x9f\x98\x80") << u"Zoë 😀"_s;
        QTest::newRow("FF") << QByteArray("Kid\xff") << u"Kid⟨FF⟩"_s;
        QTest::newRow("FE") << QByteArray("Kid\xfe") << u"Kid⟨FE⟩"_s;
        QTest::newRow("stray continuation") << QByteArray(
                                                   "a\x80\x80"
                                                   "b")
                                            << u"a⟨80⟩⟨80⟩b"_s;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << u"⟨C0⟩⟨AF⟩"_s;
        QTest::newRow("overlong in three") << QByteArray("\xe0\x80\xaf") << u"⟨E0⟩⟨80⟩⟨AF⟩"_s;
        QTest::newRow("overlong in four")
            << QByteArray("\xf0\x80\x80\xaf") << u"⟨F0⟩⟨80⟩⟨80⟩⟨AF⟩"_s;
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << u"⟨ED⟩⟨A0⟩⟨80⟩"_s;
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << u"⟨F4⟩⟨90⟩⟨80⟩⟨80⟩"_s;
        QTest::newRow("cut short") << QByteArray("\xe2\x82") << u"⟨E2⟩⟨82⟩"_s;
        QTest::newRow("NUL stays a character")
            << QByteArray("a\0b", 3) << u"a"_s + QChar(0) + u"b"_s;
    }
    void bytes_that_are_not_utf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(from_stored_bytes(bytes.constData(), bytes.size()), shown);
    }

    // Two players whose names differ only in such bytes are two buttons a
    // child can tell apart.
    void names_apart_only_in_bytes_that_are_not_utf8() {
        GameOnFakes game;
        {
            SQLite::Database db(game.database_path().toStdString(), SQLite::OPEN_READWRITE);
            db.exec(
                "INSERT INTO players (name, age, grade) VALUES (CAST(x'4b6964ff' AS TEXT), 5, "
                "'Pra Sekolah'), (CAST(x'4b6964fe' AS TEXT), 5, 'Pra Sekolah')");
        }
        game.app->show_profile_selection();
        QStringList captions;
        for (auto* profile : game.window.findChildren<QPushButton*>(u"profile"_s)) {
            captions << profile->accessibleName();
        }
        captions.sort();
        QCOMPARE(captions, QStringList({u"Kid⟨FE⟩, Pra Sekolah"_s, u"Kid⟨FF⟩, Pra Sekolah"_s}));
        if (!qEnvironmentVariableIsEmpty("ZELVARO_SCREENSHOTS")) {
            game.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&game.window));
            QVERIFY(game.window.grab().save(screenshot_path(u"home_names_not_utf8"_s)));
        }
    }

    // Outside text set inside the program's words never reorders the words
    // after it, whatever directions and controls it holds: laid out on one
    // line, the words after it run left to right, right of all of it.
    void words_after_outside_text_keep_their_order_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Ali";
        QTest::newRow("right to left") << "محمد علي";
        QTest::newRow("override") << "\u202EAli";
        QTest::newRow("embedding") << "\u202BAli";
        QTest::newRow("isolate left open") << "\u2067Ali";
        QTest::newRow("stray isolate end") << "x\u2069\u202EAli";
        QTest::newRow("two stray ends") << "\u2069\u2069\u202Eab";
    }
    void words_after_outside_text_keep_their_order() {
        QFETCH(QString, name);
        const QString after = u" (Darjah 3)"_s;
        const QString line = u"📌 "_s + isolated(name) + after;
        QTextLayout layout(line, theme::font(theme::Family::helvetica, 12));
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine text_line = layout.createLine();
        layout.endLayout();
        const int first_after = line.size() - after.size();
        qreal rightmost_before = 0;
        for (int i = 0; i < first_after; ++i) {
            rightmost_before = std::max(rightmost_before, text_line.cursorToX(i));
        }
        qreal previous = rightmost_before;
        for (int i = first_after + 1; i <= line.size(); ++i) {
            const qreal x = text_line.cursorToX(i);
            QVERIFY2(x > previous, qPrintable(u"at %1: %2 after %3"_s.arg(i).arg(x).arg(previous)));
            previous = x;
        }
    }

    // Values an odd file holds in the other columns show as stored, on one
    // line, shortened to their column.
    void stored_values_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<BoardColumn>("cell");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date as nested tables")
            << "date_stamp" << BoardColumn::date << nested_tables << nested_tables;
        QTest::newRow("date of 10 000 characters")
            << u"date_stamp"_s << BoardColumn::date << u"9"_s.repeated(10000)
            << u"9"_s.repeated(10000);
        QTest::newRow("time as markup") << "time_stamp" << BoardColumn::time << "<b>09:05</b>"
                                        << "<b>09:05</b>";
        QTest::newRow("status as markup") << "status" << BoardColumn::status << "<i>done</i>"
                                          << "<I>DONE</I>";
        QTest::newRow("age as markup") << "age" << BoardColumn::age << "<u>9</u>"
                                       << "<u>9</u>";
        QTest::newRow("difficulty with a line break")
            << "difficulty" << BoardColumn::difficulty << "hard\nest"
            << "Hard\nest";
    }
    void stored_values() {
        QFETCH(QString, column);
        QFETCH(BoardColumn, cell);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        GameOnFakes game;
        {
            SQLite::Database db(game.database_path().toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Statement insert(
                db, QString("INSERT INTO scoreboard (name, age, score, level, difficulty, "
                            "time_stamp, date_stamp, status) VALUES ('Ali', 9, 50, 1, 'beginner', "
                            u"'09:05', '05 Mar 2026', 'FINISHED')"_s)
                        .toStdString());
            insert.exec();
            SQLite::Statement update(db,
                                     u"UPDATE scoreboard SET %1 = ?"_s.arg(column).toStdString());
            update.bind(1, value.toStdString());
            update.exec();
        }
        game.app->show_profile_selection();
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));

        check_screen(game.window);
        check_cell(game.window, 0, cell, shown);
    }

    // An emoji in a name is drawn in colour wherever the name shows, as the
    // game's own emoji are. Every colour around the name is far from the
    // yellow of a smiling face, so a yellow pixel can only be the emoji's.
    void emoji_in_colour() {
        GameOnFakes game;
        QWidget& window = game.window;
        const QString name = u"Zoë 😀"_s;
        const GameDatabase db(game.database_path());
        db.add_result(
            {u"Best"_s, 9, 90, 1, u"beginner"_s, u"09:05"_s, u"05 Mar 2026"_s, u"FINISHED"_s, {}});
        db.add_result(
            {name, 9, 50, 1, u"beginner"_s, u"09:05"_s, u"05 Mar 2026"_s, u"FINISHED"_s, {}});
        db.add_player(name, 9, u"Darjah 3"_s);
        game.app->show_profile_selection();
        // Wide enough for the leaderboard's name column to show the name whole
        // (the offscreen screen's 800 pixels squeeze it to its header's width).
        window.resize(1366, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto yellow_in = [](QWidget* widget,
                                  QRect part = QRect(QPoint(0, 0), QSize(-1, -1))) {
            const QImage image = widget->grab(part).toImage();
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 200 && c.green() > 140 && c.blue() < 90) return true;
                }
            }
            return false;
        };
        QVERIFY(yellow_in(leaderboard_line(window, 1),
                          leaderboard_line(window, 1)->cell_rect(place_of(BoardColumn::name))));
        QVERIFY(yellow_in(find(window, u"profile"_s)));
        find<QPushButton>(window, u"profile"_s)->click();
        QVERIFY(yellow_in(find(window, u"greeting"_s)));
    }

    // A leaderboard line draws every cell where, and exactly as, a label of
    // the same text, font, colour and margins stands in a grid of the same
    // column widths: the line stands in for such labels pixel for pixel.
    void line_draws_as_labels_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Ali";
        QTest::newRow("emoji") << "Zoë 😀 👩‍👩‍👧";
        QTest::newRow("Chinese") << "李小龙";
        QTest::newRow("right to left") << "محمد علي";
        QTest::newRow("markup") << "<b>bold</b> & <i>x</i>";
        QTest::newRow("shortened") << u"Wm"_s.repeated(150);
    }
    void line_draws_as_labels() {
        QFETCH(QString, name);
        const QFont regular = theme::font(theme::Family::courier, 14, theme::typed);
        const QFont bold = theme::font(theme::Family::courier, 14, theme::typed | theme::bold);
        const QList<BoardLine::Cell> cells{
            {u"#1"_s, bold, QColor(u"#FFD700"_s), {5, 0, 2, 0}, 120},
            {name, regular, QColor("#FFFFFF"), {2, 0, 2, 0}, 375},
            {u"FINISHED"_s, bold, QColor(u"#4CAF50"_s), {2, 0, 2, 0}, 195},
        };
        const auto host = [](QWidget* content) {
            auto* window = new QWidget;
            window->setAutoFillBackground(true);
            QPalette colours = window->palette();
            colours.setColor(QPalette::Window, QColor("#0A0A0A"));
            window->setPalette(colours);
            auto* box = new QVBoxLayout(window);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(content);
            box->addStretch(1);
            window->resize(900, 60);
            return window;
        };
        auto* line = new BoardLine(cells);
        QList<int> widths{80, 250, 130};
        for (int column = 0; column < 3; ++column) {
            widths[column] = std::max(widths[column], line->cells().at(column).hint.width());
        }
        line->set_column_widths(widths);
        const std::unique_ptr<QWidget> painted(host(line));

        auto* grid_host = new QWidget;
        auto* grid = new QGridLayout(grid_host);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        for (int column = 0; column < 3; ++column) {
            const BoardLine::Shown& cell = line->cells().at(column);
            QLabel* label = layout::label(cell.text, cells.at(column).font, cell.colour.name());
            label->setContentsMargins(cell.margins);
            QCOMPARE(label->sizeHint(), cell.hint);
            grid->setColumnMinimumWidth(column, widths.at(column));
            grid->addWidget(label, 0, column, Qt::AlignLeft | Qt::AlignVCenter);
        }
        grid->setColumnStretch(3, 1);
        const std::unique_ptr<QWidget> labels(host(grid_host));

        painted->show();
        labels->show();
        QVERIFY(QTest::qWaitForWindowExposed(painted.get()));
        QVERIFY(QTest::qWaitForWindowExposed(labels.get()));
        QCOMPARE(line->geometry(), grid_host->geometry());
        QCOMPARE(painted->grab().toImage(), labels->grab().toImage());
    }

    // A shortened caption fits the rectangle it is drawn in, "…" and all: a
    // button's contents (inside its border and padding), a label's contents
    // (inside its margins), a leaderboard cell inside its margins.
    void shortened_fits_where_drawn_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        const QStringList texts{u"Tom & Jerry went to the seaside"_s, u"Wm"_s.repeated(30),
                                u"Zoë 😀 👩‍👩‍👧 and all her friends"_s,
                                u"محمد علي محمد علي محمد علي"_s};
        for (const char* widget : {"button", "label", "cell"}) {
            for (const int width : {60, 140, 217}) {
                for (qsizetype i = 0; i < texts.size(); ++i) {
                    QTest::addRow("%s, %d px, text %lld", widget, width, qlonglong(i))
                        << QString::fromLatin1(widget) << width << texts.at(i);
                }
            }
        }
    }
    void shortened_fits_where_drawn() {
        QFETCH(QString, widget);
        QFETCH(int, width);
        QFETCH(QString, text);
        QString shown;
        QFont font;
        int room = 0;
        std::unique_ptr<QWidget> holder;
        if (widget == u"button"_s) {
            font = theme::font(theme::Family::helvetica, 12, theme::typed);
            auto* button = layout::fitted_button(text, font, {.width = width, .fixed_width = true});
            holder.reset(button);
            button->show();
            QStyleOptionButton option;
            option.initFrom(button);
            room = button->style()
                       ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                       .width();
            shown = button->text().replace(u"&&"_s, u"&"_s);
            font = button->font();
        } else if (widget == u"label"_s) {
            font = theme::font(theme::Family::impact, 20, theme::typed);
            auto* label = layout::fitted_label(text, font);
            holder.reset(label);
            label->setContentsMargins(7, 0, 9, 0);
            label->setFixedWidth(width);
            label->show();
            room = label->contentsRect().width();
            shown = label->text();
            font = label->font();
        } else {
            font = theme::font(theme::Family::courier, 14, theme::typed);
            const QMargins margins(5, 0, 2, 0);
            auto* line = new BoardLine({{text, font, QColor(Qt::white), margins, width}});
            holder.reset(line);
            line->set_column_widths({width});
            line->show();
            room = line->cell_rect(0).marginsRemoved(margins).width();
            shown = line->cells().first().text;
            font = line->cells().first().font;
        }
        QVERIFY(QTest::qWaitForWindowExposed(holder.get()));
        QVERIFY2(shown.endsWith(u'…'), qPrintable(shown));  // shortened, so the case counts
        const int needed = QFontMetrics(font).horizontalAdvance(shown);
        QVERIFY2(needed <= room, qPrintable(u"%1 px in %2 px"_s.arg(needed).arg(room)));
    }

    // A very long name typed into the form is shown (and painted) without harm.
    void very_long_name_typed() {
        GameOnFakes game;
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));
        auto* name = find<QLineEdit>(game.window, u"entry_name"_s);
        name->setText(u"W"_s.repeated(1000000));
        QTest::keyClick(name, Qt::Key_End);
        const QImage shot = game.window.grab().toImage();
        QVERIFY(!shot.isNull());
        check_screen(game.window);
    }
};

QTEST_MAIN(OutsideTextTest)
#include "test_outside_text.moc"
