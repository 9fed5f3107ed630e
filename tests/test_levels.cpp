// SPDX-License-Identifier: GPL-3.0-or-later
// The table of levels as the level menu, the countdown and the leaderboard
// name them, and a level number the table does not have.

#include "quiz/level.h"
#include "quiz/problem.h"

#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

class LevelsTest : public QObject {
    Q_OBJECT

private slots:
    // The one place a level's texts and figures are written out: every other
    // test reaches the levels through the table.
    void each_level_has_its_texts_and_countdown_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1 << u"📘 LEVEL 1 - Basic Operations"_s
                           << u"Operation: [ + ] | [ - ]"_s << u"Operations: plus, minus"_s << 12
                           << int(ProblemForm::plus_or_minus) << u"Level 1"_s;
        QTest::newRow("2") << 2 << u"📗 LEVEL 2 - Multiplication"_s << u"Operation: [ x ] | [ ÷ ]"_s
                           << u"Operations: times, divided by"_s << 12 << int(ProblemForm::times)
                           << u"Level 2"_s;
        QTest::newRow("3") << 3 << u"📙 LEVEL 3 - Advanced"_s
                           << u"Operation: [ + ] | [ - ] | [ x ] | [ ÷ ]"_s
                           << u"Operations: plus, minus, times, divided by"_s << 15
                           << int(ProblemForm::times_bracketed_sum) << u"Level 3"_s;
        QTest::newRow("4")
            << 4 << u"📙 LEVEL 4 - Expert"_s
            << u"Operation: [ + ] | [ - ] | [ x ] | [ ÷ ] (Combined Operations & Brackets)"_s
            << u"Operations: plus, minus, times, divided by, combined, with brackets"_s << 15
            << int(ProblemForm::times_bracketed_sum) << u"Level 4"_s;
    }
    void each_level_has_its_texts_and_countdown() {
        QFETCH(int, number);
        QFETCH(QString, title);
        QFETCH(QString, tooltip);
        QFETCH(QString, spoken);
        QFETCH(int, seconds);
        QFETCH(int, form);
        QFETCH(QString, label);
        const Level& level = level_at(number);
        QCOMPARE(level.number, number);
        QCOMPARE(QString::fromUtf8(level.title), title);
        QCOMPARE(QString::fromUtf8(level.tooltip), tooltip);
        QCOMPARE(QString::fromUtf8(level.spoken), spoken);
        QCOMPARE(level.seconds, seconds);
        QCOMPARE(int(level.form), form);
        QCOMPARE(QString::fromUtf8(level.label), label);
        QCOMPARE(level_label(number), label);
    }

    // The rows above and no other, in the menu's order.
    void the_table_holds_those_levels_alone() {
        QList<int> numbers;
        for (const Level& level : levels) numbers << level.number;
        QCOMPARE(numbers, (QList<int>{1, 2, 3, 4}));
    }

    // A number no level has is refused everywhere rather than played in
    // another level's form or countdown; the leaderboard still names it.
    void a_number_no_level_has_is_refused_data() {
        QTest::addColumn<qint64>("number");
        QTest::newRow("0") << qint64{0};
        QTest::newRow("negative") << qint64{-1};
        QTest::newRow("after the last") << qint64{levels.back().number + 1};
    }
    void a_number_no_level_has_is_refused() {
        QFETCH(qint64, number);
        QVERIFY(level_numbered(number) == nullptr);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, level_at(number));
        std::mt19937 random(1);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 generate_problem(static_cast<int>(number), u"advance"_s, random));
        QCOMPARE(level_label(number), u"Level "_s + QString::number(number));
    }
};

QTEST_APPLESS_MAIN(LevelsTest)
#include "test_levels.moc"
