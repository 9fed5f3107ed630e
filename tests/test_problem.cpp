// SPDX-License-Identifier: GPL-3.0-or-later
// Problems as properties over many seeds, for every level and difficulty.

#include "quiz/difficulty.h"
#include "quiz/level.h"
#include "quiz/problem.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the problem generator, its answer options and its spoken wording by running them over
// many seeds, not by comparing with stored results. The form test reads each problem's text back
// with a regular expression, works out the answer from the numbers shown and compares it with the
// stored one. What a single seed cannot show, such as both signs or both ends of a range turning
// up, is collected in sets across the loop and checked after it. Qt Test runs each private slot,
// and a slot ending in _data fills the rows for the slot it is named after.
constexpr int seeds = 400;

// A closed interval: both low and high count as inside.
struct Range {
    int low;
    int high;
    bool holds(int value) const { return value >= low && value <= high; }
};

// The factor ranges of the forms with a product.
const Range first{2, 12};
// Also bounds each of the two numbers inside the brackets, not just a plain second factor.
const Range second{1, 10};

}  // namespace

class ProblemTest : public QObject {
    Q_OBJECT

private slots:
    void problems_have_their_level_form_data() {
        // Column names and types must match the QFETCH lines of the test that reads them, or the
        // run stops there.
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("difficulty");
        for (const Level& level : levels) {
            for (const Difficulty& difficulty : difficulties) {
                QTest::addRow("level %d %s", level.number, difficulty.key)
                    << level.number << QString::fromLatin1(difficulty.key);
            }
        }
    }
    void problems_have_their_level_form() {
        QFETCH(int, level);
        QFETCH(QString, difficulty);
        // Numbers start with 1 to 9, so a 0, a leading zero or a minus sign in front fails the
        // match.
        static const QRegularExpression sum(uR"(^([1-9]\d*) ([+-]) ([1-9]\d*)$)"_s);
        static const QRegularExpression product(u"^([1-9]\\d*) \u00D7 ([1-9]\\d*)$"_s);
        static const QRegularExpression bracket(
            u"^([1-9]\\d*) \u00D7 \\(([1-9]\\d*) \\+ ([1-9]\\d*)\\)$"_s);

        // Bounds the numbers of sums and differences only; products are held to the same ranges at
        // every difficulty.
        const int limit = difficulty == u"beginner"_s ? 10 : 100;
        const ProblemForm form = level_at(level).form;
        QSet<QString> operators;
        bool equal_subtraction_seen = false;
        for (unsigned seed = 0; seed < seeds; ++seed) {
            Random random(seed);
            const Problem problem = generate_problem(level, difficulty, random);
            const QString& text = problem.text;
            QVERIFY2(problem.answer >= 0, qPrintable(text));
            switch (form) {
                case ProblemForm::plus_or_minus: {
                    const auto match = sum.match(text);
                    // A failed check returns from the slot, so the captures below are read only
                    // after a match.
                    QVERIFY2(match.hasMatch(), qPrintable(text));
                    const int a = match.captured(1).toInt();
                    const int b = match.captured(3).toInt();
                    const bool plus = match.captured(2) == u"+"_s;
                    operators << match.captured(2);
                    const Range numbers{1, limit};
                    QVERIFY2(numbers.holds(a) && numbers.holds(b), qPrintable(text));
                    // Equal numbers are allowed, giving 0; a smaller first number would make the
                    // answer negative.
                    QVERIFY2(plus || a >= b, qPrintable(text));
                    QCOMPARE(problem.answer, plus ? a + b : a - b);
                    equal_subtraction_seen |= !plus && a == b;
                    break;
                }
                case ProblemForm::times: {
                    const auto match = product.match(text);
                    QVERIFY2(match.hasMatch(), qPrintable(text));
                    const int a = match.captured(1).toInt();
                    const int b = match.captured(2).toInt();
                    QVERIFY2(first.holds(a) && second.holds(b), qPrintable(text));
                    QCOMPARE(problem.answer, a * b);
                    break;
                }
                case ProblemForm::times_bracketed_sum: {
                    const auto match = bracket.match(text);
                    QVERIFY2(match.hasMatch(), qPrintable(text));
                    const int a = match.captured(1).toInt();
                    const int b = match.captured(2).toInt();
                    const int c = match.captured(3).toInt();
                    // At the upper ends this is 12 × (10 + 10) = 240, the largest answer a product
                    // form can have here.
                    QVERIFY2(first.holds(a) && second.holds(b) && second.holds(c),
                             qPrintable(text));
                    QCOMPARE(problem.answer, a * (b + c));
                    break;
                }
            }
        }
        if (form == ProblemForm::plus_or_minus) {
            // Exact equality: each sign must have come up at least once in the 400 seeds.
            QCOMPARE(operators, QSet<QString>({u"+"_s, u"-"_s}));
            if (difficulty == u"beginner"_s) QVERIFY(equal_subtraction_seen);  // 7 - 7 gives 0
        }
    }

    // Every value of a range turns up, so no end of a range is cut off.
    void ranges_are_reached_at_both_ends() {
        QSet<int> firsts, seconds;
        for (unsigned seed = 0; seed < 2000; ++seed) {
            Random random(seed);
            // Relies on level 2 being the plain product form: the split then gives exactly two
            // numbers, "7 × 4" becoming 7 and 4.
            const QStringList parts =
                generate_problem(2, u"beginner"_s, random).text.split(u" \u00D7 "_s);
            firsts << parts[0].toInt();
            seconds << parts[1].toInt();
        }
        // Counts distinct values only; that they lie within 2..12 is checked by the form test.
        QCOMPARE(firsts.size(), 11);   // 2..12
        QCOMPARE(seconds.size(), 10);  // 1..10
    }

    // Four different options, none negative, the wrong ones within 10 of the
    // answer, in an order that puts the answer anywhere.
    void answer_options_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("0") << 0;
        // For 3 the options may lie in 0..13, as 3 - 10 would fall below 0.
        QTest::newRow("3: the range is cut at 0") << 3;
        QTest::newRow("10") << 10;
        QTest::newRow("240") << 240;
    }
    void answer_options() {
        QFETCH(int, answer);
        QSet<int> places;
        for (unsigned seed = 0; seed < 500; ++seed) {
            Random random(seed);
            // The leading :: is needed, since the slot of the same name hides the function here.
            const QList<int> options = ::answer_options(answer, random);
            QCOMPARE(options.size(), 4);
            QCOMPARE(QSet<int>(options.begin(), options.end()).size(), 4);
            QVERIFY(options.contains(answer));
            places.insert(options.indexOf(answer));
            for (int option : options) {
                QVERIFY2(option >= 0 && qAbs(option - answer) <= 10,
                         qPrintable(QStringLiteral("%1 for %2").arg(option).arg(answer)));
            }
        }
        // Over the 500 seeds the answer must have stood at each of the four positions.
        QCOMPARE(places.size(), 4);
    }

    // The same seed always gives the same quiz: problems and options alike,
    // so a game can be replayed from its seed.
    void same_seed_same_quiz() {
        for (unsigned seed = 0; seed < 20; ++seed) {
            Random once(seed);
            Random again(seed);
            for (int question = 0; question < 50; ++question) {
                // Cycles through levels 1 to 4: question 3 gives level 4, question 4 gives level 1
                // again.
                const int level = 1 + question % 4;
                const Problem a = generate_problem(level, u"intermediate"_s, once);
                const Problem b = generate_problem(level, u"intermediate"_s, again);
                QCOMPARE(a.text, b.text);
                // Options draw on the same generators as the problems, so both sides must make
                // their calls in the same order to stay in step.
                QCOMPARE(::answer_options(a.answer, once), ::answer_options(b.answer, again));
            }
        }
    }

    // What a screen reader says for each form a level makes.
    void problems_read_in_words_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::newRow("plus") << "7 + 12"
                              << "7 plus 12";
        QTest::newRow("minus") << "100 - 1"
                               << "100 minus 1";
        QTest::newRow("times") << "12 × 10"
                               << "12 times 10";
        QTest::newRow("divided") << "8 ÷ 2"
                                 << "8 divided by 2";
        // The brackets must be spoken: 2 × (3 + 10) is 26, but heard without them it could be
        // taken as 2 × 3 + 10 = 16.
        QTest::newRow("brackets") << "2 × (3 + 10)"
                                  << "2 times open bracket 3 plus 10 close bracket";
    }
    void problems_read_in_words() {
        QFETCH(QString, text);
        QFETCH(QString, words);
        QCOMPARE(spoken_problem(text), words);
    }
};

// Creates no application object, so tests added here cannot rely on an event loop or widgets.
QTEST_APPLESS_MAIN(ProblemTest)
#include "test_problem.moc"
