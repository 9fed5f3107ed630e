// SPDX-License-Identifier: GPL-3.0-or-later
// The answers the grown-ups' program gives, without a window: a child's trend
// per level and difficulty, worked out by hand, and the period they cover.

#include "progress/class_results.h"
#include "progress/trend.h"
#include "quiz/level.h"

#include <QTest>

namespace {

// A result as the game stores it, played at 16:30 on `date` ("03 Mar 2025").
StoredResult result(const QString& name, int level, const QString& difficulty, qint64 score,
                    const QString& date, bool gave_up = false) {
    StoredResult made;
    made.name = name;
    made.age = qint64{9};
    made.score = score;
    made.level = qint64{level};
    made.difficulty = difficulty;
    made.date_stamp = date;
    made.time_stamp = QStringLiteral("16:30");
    made.status = gave_up ? QStringLiteral("SURRENDER") : QStringLiteral("FINISHED");
    return made;
}

// "w3 250" is a finished quiz of 250 on the Monday of week 3 (week 1 being
// the one of Monday 03 Mar 2025), "w3.2 250" one two days later; "w6 x20" a
// quiz given up with 20 in week 6; "m4 300" one on the 10th of the 4th month
// from March 2025.
QList<StoredResult> plays(const QStringList& plays) {
    QList<StoredResult> made;
    const QDate week_one(2025, 3, 3);
    for (const QString& play : plays) {
        const QStringList parts = play.split(QLatin1Char(' '));
        const QStringList when = parts.at(0).mid(1).split(QLatin1Char('.'));
        const int count = when.at(0).toInt();
        const QDate day = parts.at(0).startsWith(QLatin1Char('w'))
                              ? week_one.addDays(qint64{7} * (count - 1) + when.value(1).toInt())
                              : QDate(2025, 3, 10).addMonths(count - 1);
        const bool gave_up = parts.at(1).startsWith(QLatin1Char('x'));
        made.append(result(QStringLiteral("Ali"), 2, QStringLiteral("beginner"),
                           parts.at(1).mid(gave_up ? 1 : 0).toInt(),
                           day.toString(QStringLiteral("dd MMM yyyy")), gave_up));
    }
    return made;
}

}  // namespace

class TestProgressRules : public QObject {
    Q_OBJECT

private slots:
    void a_trend_worked_out_by_hand_data();
    void a_trend_worked_out_by_hand();
    void trends_part_levels_and_difficulties();
    void steps_are_whole_weeks_or_months_data();
    void steps_are_whole_weeks_or_months();
    void a_child_stands_beside_the_class();
    void an_older_level_still_counts_in_the_class();
    void files_read_one_by_one_are_as_one();
    void a_copy_is_counted_once_and_named();
    void a_period_keeps_its_days_data();
    void a_period_keeps_its_days();
};

// The line through the finished quizzes is the median of the slopes between
// every two of them, placed through the median of what is left of each
// score; "spread" is the median distance of a quiz from that line. The
// figures in the comments were worked out from the scores as listed.
void TestProgressRules::a_trend_worked_out_by_hand_data() {
    QTest::addColumn<QString>("played");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("given_up");
    QTest::addColumn<double>("start");  // the fitted line at the first quiz, rounded; -1: none
    QTest::addColumn<double>("end");    // at the last
    QTest::addColumn<QString>("sentence");

    // Average 304.4, so the steady band is 30.4; slope -0.6 a week, line
    // 306.6 → 302.2, spread 7.8: steady.
    QTest::newRow("steady with noise")
        << QStringLiteral("w1 300 w2 320 w3 290 w4 310 w5 295 w6 315 w7 305 w8 300")
        << int(Trend::Direction::steady) << 8 << 0 << 307.0 << 302.0
        << QStringLiteral("Level 2 · Beginner: steady, about 304 over 8 weeks");
    // Line 256 → 279 (+22.5), but quizzes lie 176 from it (band 29.1), and
    // the change is well within its uncertainty (259): up and down.
    QTest::newRow("random scores")
        << QStringLiteral("w1 80 w2 520 w3 150 w4 430 w5 90 w6 480 w7 200 w8 510 w9 100 w10 350")
        << int(Trend::Direction::up_and_down) << 10 << 0 << 256.0 << 279.0
        << QStringLiteral("Level 2 · Beginner: up and down, between 80 and 520 over 10 weeks");
    // Slope 21.5 a week, 180.4 → 331.2: +150.8 against a band of 25.8, a
    // spread of 4.2 and an uncertainty of 6.8. The two quizzes given up are
    // counted apart, never as scores.
    QTest::newRow("improving")
        << QStringLiteral(
               "w1 180 w1.1 x20 w2 200 w3 230 w4 260 w5 250 w6 300 w7 310 w8 330 "
               "w8.1 x20")
        << int(Trend::Direction::improving) << 8 << 2 << 180.0 << 331.0
        << QStringLiteral(
               "Level 2 · Beginner: improving, from about 180 to 331 over 8 weeks, 2 quizzes "
               "given up");
    QTest::newRow("falling")
        << QStringLiteral("w1 330 w2 310 w3 300 w4 250 w5 260 w6 230 w7 200 w8 180 w8.1 x5")
        << int(Trend::Direction::falling) << 8 << 1 << 331.0 << 180.0
        << QStringLiteral(
               "Level 2 · Beginner: falling, from about 331 to 180 over 8 weeks, 1 quiz given up");
    // A last quiz of 40 among scores of 300: the slopes still centre on
    // -0.4 a week, line 302.5 → 299.2, spread 5.4. A line of least squares
    // would fall by over 100 points.
    QTest::newRow("one wild quiz")
        << QStringLiteral("w1 300 w2 310 w3 295 w4 305 w5 300 w6 310 w7 300 w8 305 w9 40")
        << int(Trend::Direction::steady) << 9 << 0 << 303.0 << 299.0
        << QStringLiteral("Level 2 · Beginner: steady, about 301 over 9 weeks");
    // Six quizzes rising through wide swings: line 227.5 → 302.5 (+75),
    // more than the band (26.5) and twice the spread (32.5), but chance
    // alone could move it 57.6, and 75 is not twice that.
    QTest::newRow("a rise chance could give")
        << QStringLiteral("w1 200 w2 290 w3 220 w4 300 w5 250 w6 330")
        << int(Trend::Direction::up_and_down) << 6 << 0 << 228.0 << 303.0
        << QStringLiteral("Level 2 · Beginner: up and down, between 200 and 330 over 6 weeks");
    // A quiz a day for eight weeks, 250 + 2 a day, 60 above and below in
    // turn: line 250 → 360 (+110), uncertainty 40.4, but quizzes lie 60 from
    // the line, and 110 is not twice that.
    QString swinging;
    for (int day = 0; day < 56; ++day) {
        swinging += QStringLiteral("%1w%2.%3 %4")
                        .arg(day == 0 ? QString() : QStringLiteral(" "))
                        .arg(day / 7 + 1)
                        .arg(day % 7)
                        .arg(250 + 2 * day + (day % 2 == 0 ? 60 : -60));
    }
    QTest::newRow("a rise smaller than the swings")
        << swinging << int(Trend::Direction::up_and_down) << 56 << 0 << 250.0 << 360.0
        << QStringLiteral("Level 2 · Beginner: up and down, between 192 and 418 over 8 weeks");
    // Beyond 100 quizzes the slopes are of quizzes half the list apart: a
    // quiz a day for 120 days, 250 + 2 a day, 20 above and below in turn.
    // Quizzes 60 days apart are on the same side: every slope is 2, the
    // line 250 → 488, spread 20.
    QString long_run;
    for (int day = 0; day < 120; ++day) {
        long_run += QStringLiteral("%1w%2.%3 %4")
                        .arg(day == 0 ? QString() : QStringLiteral(" "))
                        .arg(day / 7 + 1)
                        .arg(day % 7)
                        .arg(250 + 2 * day + (day % 2 == 0 ? 20 : -20));
    }
    QTest::newRow("a long run")
        << long_run << int(Trend::Direction::improving) << 120 << 0 << 250.0 << 488.0
        << QStringLiteral("Level 2 · Beginner: improving, from about 250 to 488 over 18 weeks");
    // 8 of 14 given up, more than half: the sentence leads with it.
    QTest::newRow("mostly given up")
        << QStringLiteral(
               "w1 290 w1.1 x10 w1.2 x15 w2 310 w2.1 x0 w3 300 w3.1 x30 w4 305 w4.1 x5 "
               "w4.2 x40 w5 295 w5.1 x20 w6 300 w6.1 x10")
        << int(Trend::Direction::steady) << 6 << 8 << 300.0 << 300.0
        << QStringLiteral(
               "Level 2 · Beginner: gives up most quizzes: 8 of 14 given up; the 6 finished "
               "average 300, steady");
    // Half given up is not most.
    QTest::newRow("half given up")
        << QStringLiteral(
               "w1 290 w1.1 x10 w2 310 w2.1 x0 w3 300 w3.1 x30 w4 305 w4.1 x5 w5 295 "
               "w5.1 x20 w6 300 w6.1 x10")
        << int(Trend::Direction::steady) << 6 << 6 << 300.0 << 300.0
        << QStringLiteral("Level 2 · Beginner: steady, about 300 over 6 weeks, 6 quizzes given up");
    QTest::newRow("too few quizzes")
        << QStringLiteral("w1 150 w2 171 w3 160 w4 200 w4.1 180") << int(Trend::Direction::too_few)
        << 5 << 0 << -1.0 << -1.0
        << QStringLiteral(
               "Level 2 · Beginner: too few quizzes to tell yet, 5 finished, average 172");
    QTest::newRow("too few weeks")
        << QStringLiteral("w1 150 w1.1 171 w1.2 160 w2 200 w2.1 180 w2.2 190")
        << int(Trend::Direction::too_few) << 6 << 0 << -1.0 << -1.0
        << QStringLiteral(
               "Level 2 · Beginner: too few quizzes to tell yet, 6 finished, average 175");
    QTest::newRow("mostly given up, too few")
        << QStringLiteral("w1 x40 w2 300 w2.1 x90 w2.2 x10") << int(Trend::Direction::too_few) << 1
        << 3 << -1.0 << -1.0
        << QStringLiteral(
               "Level 2 · Beginner: gives up most quizzes: 3 of 4 given up; the 1 finished "
               "scored 300, too few to tell a trend yet");
    QTest::newRow("given up only")
        << QStringLiteral("w1 x40 w2 x90 w2 x10") << int(Trend::Direction::given_up_only) << 0 << 3
        << -1.0 << -1.0
        << QStringLiteral("Level 2 · Beginner: no quiz finished yet, 3 quizzes given up");
    // Over more than 26 weeks the span is told in months: on the 10th of
    // March, April, May, July, September and October, the line runs
    // 110.4 → 296.5, spread 7.0.
    QTest::newRow("monthly over a long range")
        << QStringLiteral("m1 100 m2 150 m3 160 m5 220 m7 260 m8 300")
        << int(Trend::Direction::improving) << 6 << 0 << 110.0 << 297.0
        << QStringLiteral("Level 2 · Beginner: improving, from about 110 to 297 over 8 months");
}

void TestProgressRules::a_trend_worked_out_by_hand() {
    QFETCH(QString, played);
    QFETCH(int, direction);
    QFETCH(int, finished);
    QFETCH(int, given_up);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(QString, sentence);

    ClassResults results;
    const QStringList words = played.split(QLatin1Char(' '));
    QStringList each;
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        each << words.at(i) + u' ' + words.at(i + 1);
    results.add(plays(each));
    QCOMPARE(results.children().size(), 1);
    const QList<Trend> trends =
        trends_of(results, results.children().first(), Period{}, QDate(2025, 12, 15));
    QCOMPARE(trends.size(), 1);
    const Trend& trend = trends.first();
    QCOMPARE(trend.sentence, sentence);
    QCOMPARE(int(trend.direction), direction);
    QCOMPARE(trend.finished, finished);
    QCOMPARE(trend.given_up, given_up);
    QCOMPARE(trend.fitted_start ? double(std::llround(*trend.fitted_start)) : -1.0, start);
    QCOMPARE(trend.fitted_end ? double(std::llround(*trend.fitted_end)) : -1.0, end);
    int counted = 0;
    for (const TrendStep& step : trend.steps) {
        counted += step.finished + step.given_up;
        // Steps are whole weeks from a Monday, or whole months.
        QCOMPARE(step.start.dayOfWeek() == 1 || step.start.day() == 1, true);
    }
    QCOMPARE(counted, each.size());
}

// One trend per level and difficulty, by level then difficulty in the game's
// order; results the game would not write (a level 7, an unknown difficulty,
// a text date) are not in any trend.
void TestProgressRules::trends_part_levels_and_difficulties() {
    const QString day = QStringLiteral("03 Mar 2025");
    ClassResults results;
    results.add({result(QStringLiteral("Ali"), 3, QStringLiteral("advance"), 50, day),
                 result(QStringLiteral("Ali"), 3, QStringLiteral("beginner"), 60, day),
                 result(QStringLiteral("Ali"), 1, QStringLiteral("advance"), 70, day),
                 result(QStringLiteral("Ali"), levels.back().number + 1, QStringLiteral("advance"),
                        80, day),
                 result(QStringLiteral("Ali"), 0, QStringLiteral("advance"), 85, day),
                 result(QStringLiteral("Ali"), 1, QStringLiteral("hard"), 90, day),
                 result(QStringLiteral("Ali"), 1, QStringLiteral("advance"), 75,
                        QStringLiteral("yesterday"))});
    const QList<Trend> trends =
        trends_of(results, results.children().first(), Period{}, QDate(2025, 12, 15));
    QStringList captions;
    for (const Trend& trend : trends) {
        captions << QStringLiteral("%1 %2").arg(trend.caption).arg(trend.finished);
    }
    QCOMPARE(captions, (QStringList{QStringLiteral("Level 1 · Advance 1"),
                                    QStringLiteral("Level 3 · Beginner 1"),
                                    QStringLiteral("Level 3 · Advance 1")}));
}

// A week runs from Monday to Sunday, a month from its first day to its last;
// over more than 26 weeks the steps are months.
void TestProgressRules::steps_are_whole_weeks_or_months_data() {
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("steps");  // each step's start and its quizzes
    QTest::newRow("weeks, Monday to Sunday")
        << QStringList{QStringLiteral("03 Mar 2025"), QStringLiteral("09 Mar 2025"),
                       QStringLiteral("10 Mar 2025"), QStringLiteral("23 Mar 2025")}
        << QStringList{QStringLiteral("03 Mar 2025: 2"), QStringLiteral("10 Mar 2025: 1"),
                       QStringLiteral("17 Mar 2025: 1")};
    QTest::newRow("months, first day to last, February's 28 and a leap year's 29")
        << QStringList{QStringLiteral("31 Jan 2024"), QStringLiteral("01 Feb 2024"),
                       QStringLiteral("29 Feb 2024"), QStringLiteral("01 Mar 2024"),
                       QStringLiteral("31 Mar 2024"), QStringLiteral("28 Feb 2025"),
                       QStringLiteral("01 Mar 2025"), QStringLiteral("31 Dec 2025")}
        << QStringList{QStringLiteral("01 Jan 2024: 1"), QStringLiteral("01 Feb 2024: 2"),
                       QStringLiteral("01 Mar 2024: 2"), QStringLiteral("01 Feb 2025: 1"),
                       QStringLiteral("01 Mar 2025: 1"), QStringLiteral("01 Dec 2025: 1")};
}

void TestProgressRules::steps_are_whole_weeks_or_months() {
    QFETCH(QStringList, dates);
    QFETCH(QStringList, steps);
    QList<StoredResult> played;
    for (const QString& date : dates) {
        played.append(result(QStringLiteral("Ali"), 1, QStringLiteral("beginner"), 100, date));
    }
    ClassResults results;
    results.add(played);
    const QList<Trend> trends =
        trends_of(results, results.children().first(), Period{}, QDate(2026, 1, 15));
    QCOMPARE(trends.size(), 1);
    QStringList made;
    for (const TrendStep& step : trends.first().steps) {
        made << QStringLiteral("%1: %2")
                    .arg(step.start.toString(QStringLiteral("dd MMM yyyy")))
                    .arg(step.finished);
    }
    QCOMPARE(made, steps);
}

// A child's recent average at a level played long ago counts in the class's
// median there, however many quizzes of other levels came since.
void TestProgressRules::an_older_level_still_counts_in_the_class() {
    const QString b = QStringLiteral("beginner");
    QList<StoredResult> played{
        result(QStringLiteral("Ana"), 1, b, 200, QStringLiteral("01 Mar 2025")),
        result(QStringLiteral("Ben"), 1, b, 400, QStringLiteral("01 Mar 2025"))};
    for (int day = 2; day <= 8; ++day) {
        played << result(QStringLiteral("Ana"), 2, b, 300,
                         QStringLiteral("%1 Mar 2025").arg(day, 2, 10, QLatin1Char('0')));
    }
    ClassResults results;
    results.add(played);
    const ClassMedians medians = class_medians(results, Period{}, QDate(2025, 12, 15));
    const auto level_one = medians.find({1, b});
    QVERIFY(level_one != medians.end());
    QCOMPARE(level_one->second.children, 2);
    QCOMPARE(level_one->second.median, 300.0);
    QCOMPARE(medians.at({2, b}).children, 1);
}

// Each child's sentence says where the child stands beside the class at
// that level and difficulty, from the median of the children's recent
// averages, out of the level's best possible score; a child alone at a
// level gets no comparison.
void TestProgressRules::a_child_stands_beside_the_class() {
    const QString b = QStringLiteral("beginner");
    QList<StoredResult> played;
    // Recent averages 100, 380, 400 and 520: the median is 390.
    const QList<std::pair<QString, int>> scores{{QStringLiteral("Ali"), 100},
                                                {QStringLiteral("Bea"), 380},
                                                {QStringLiteral("Cai"), 400},
                                                {QStringLiteral("Dan"), 520}};
    for (const auto& [name, score] : scores) {
        played << result(name, 1, b, score, QStringLiteral("03 Mar 2025"));
    }
    played << result(QStringLiteral("Dan"), 3, b, 600, QStringLiteral("04 Mar 2025"))
           << result(QStringLiteral("Eve"), 3, b, 640, QStringLiteral("04 Mar 2025"))
           << result(QStringLiteral("Eve"), 4, b, 500, QStringLiteral("04 Mar 2025"));
    ClassResults results;
    results.add(played);
    const QDate today(2025, 12, 15);
    const ClassMedians medians = class_medians(results, Period{}, today);
    QStringList said;
    for (const Child& child : results.children()) {
        QList<Trend> trends = trends_of(results, child, Period{}, today);
        place_in_class(trends, medians);
        for (const Trend& trend : trends) said << child.name + u' ' + trend.sentence;
    }
    const QString few = QStringLiteral("too few quizzes to tell yet, 1 finished, average ");
    QCOMPARE(said, (QStringList{
                       QStringLiteral("Ali Level 1 · Beginner: ") + few +
                           QStringLiteral("100; well below the class: recent average "
                                          "100, class median 390, out of 550"),
                       QStringLiteral("Bea Level 1 · Beginner: ") + few +
                           QStringLiteral("380; near the class: recent average 380, "
                                          "class median 390, out of 550"),
                       QStringLiteral("Cai Level 1 · Beginner: ") + few +
                           QStringLiteral("400; near the class: recent average 400, "
                                          "class median 390, out of 550"),
                       QStringLiteral("Dan Level 1 · Beginner: ") + few +
                           QStringLiteral("520; well above the class: recent average "
                                          "520, class median 390, out of 550"),
                       QStringLiteral("Dan Level 3 · Beginner: ") + few +
                           QStringLiteral("600; near the class: recent average 600, class median "
                                          "620, out of 700"),
                       QStringLiteral("Eve Level 3 · Beginner: ") + few +
                           QStringLiteral("640; near the class: recent average 640, class median "
                                          "620, out of 700"),
                       QStringLiteral("Eve Level 4 · Beginner: ") + few + QStringLiteral("500")}));
}

// Files taken one by one give the same children, in the same order, each
// with the same results oldest first and the same figures, as all results
// taken at once: later files bring earlier dates, new names that sort
// first, and children already known.
void TestProgressRules::files_read_one_by_one_are_as_one() {
    const QString b = QStringLiteral("beginner");
    QList<QList<StoredResult>> files{
        {result(QStringLiteral("Mia"), 1, b, 50, QStringLiteral("10 Mar 2025")),
         result(QStringLiteral("Mia"), 2, b, 70, QStringLiteral("12 Mar 2025")),
         result(QStringLiteral("Tom"), 1, b, 30, QStringLiteral("11 Mar 2025"))},
        {result(QStringLiteral("Ada"), 1, b, 90, QStringLiteral("01 Mar 2025")),
         result(QStringLiteral("Mia"), 1, b, 60, QStringLiteral("11 Mar 2025")),
         result(QStringLiteral("Mia"), 1, b, 40, QStringLiteral("01 Jan 2025"))},
        {result(QStringLiteral("Tom"), 3, b, 80, QStringLiteral("09 Mar 2025")),
         result(QStringLiteral("Mia"), 1, b, 65, QStringLiteral("13 Mar 2025")),
         result(QStringLiteral("Mia"), 1, b, 66, QStringLiteral("undated"))}};
    ClassResults at_once;
    ClassResults one_by_one;
    QList<StoredResult> everything;
    for (int f = 0; f < files.size(); ++f) {
        for (StoredResult& each : files[f]) {
            each.file = f;
            each.row_id = everything.size();
            everything << each;
        }
        one_by_one.add(files.at(f));
    }
    at_once.add(everything);
    auto described = [](const ClassResults& results) {
        QStringList lines;
        for (const Child& child : results.children()) {
            QStringList scores;
            for (int i : child.results) {
                scores << QString::number(std::get<qint64>(results.result(i).score));
            }
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(child.name)
                         .arg(child.quizzes)
                         .arg(child.last_date, scores.join(QLatin1Char(',')));
        }
        return lines;
    };
    QCOMPARE(described(one_by_one),
             (QStringList{QStringLiteral("Ada 1 01 Mar 2025 90"),
                          QStringLiteral("Mia 6 13 Mar 2025 66,40,50,60,70,65"),
                          QStringLiteral("Tom 2 11 Mar 2025 80,30")}));
    QCOMPARE(described(one_by_one), described(at_once));
}

// A result equal in every stored value to one of a file taken before is
// counted once, and the answer names the file that held it: a whole copy, a
// file sharing some results (wherever they stand in it), and two quizzes of
// the same minute in one file, which stay two.
void TestProgressRules::a_copy_is_counted_once_and_named() {
    const QString b = QStringLiteral("beginner");
    auto quiz = [&b](const char* name, int score, bool gave_up = false) {
        return result(QLatin1String(name), 1, b, score, QStringLiteral("10 Mar 2025"), gave_up);
    };
    QList<QList<StoredResult>> files{
        {quiz("Ana", 10), quiz("Ana", 20), quiz("Ben", 5), quiz("Ben", 5), quiz("Eve", 15),
         quiz("Eve", 15, true)},
        {quiz("Ana", 10), quiz("Cai", 30), quiz("Ana", 20), quiz("Cai", 40), quiz("Eve", 15, true)},
        {quiz("Cai", 40), quiz("Cai", 30), quiz("Dan", 50)},
        {quiz("Ben", 5), quiz("Ben", 5)},
        {quiz("Ana", 10), quiz("Ana", 20), quiz("Ben", 5), quiz("Ben", 5)},
    };
    // Then a file of many more, and one sharing a result with the first
    // file and one with that one.
    QList<StoredResult> many;
    for (int score = 100; score < 140; ++score) many << quiz("Fay", score);
    files << many << QList<StoredResult>{quiz("Ana", 10), quiz("Fay", 100)};
    const QList<QMap<int, int>> copied{{},       {{0, 3}}, {{1, 2}},        {{0, 2}},
                                       {{0, 4}}, {},       {{0, 1}, {5, 1}}};
    ClassResults results;
    for (int f = 0; f < files.size(); ++f) {
        QList<StoredResult> file = files.at(f);
        for (qsizetype r = 0; r < file.size(); ++r) {
            file[r].file = f;
            file[r].row_id = r + 1;
        }
        QCOMPARE(results.add(file), copied.at(f));
    }
    // Ana 10, 20, Ben's two quizzes and Eve's two (one given up); Cai 30,
    // 40; Dan; Fay's 40.
    QCOMPARE(results.result_count(), 49);
    QStringList counts;
    for (const Child& child : results.children()) {
        counts << QStringLiteral("%1 %2").arg(child.name).arg(child.quizzes);
    }
    QCOMPARE(counts, (QStringList{QStringLiteral("Ana 2"), QStringLiteral("Ben 2"),
                                  QStringLiteral("Cai 2"), QStringLiteral("Dan 1"),
                                  QStringLiteral("Eve 2"), QStringLiteral("Fay 40")}));
}

void TestProgressRules::a_period_keeps_its_days_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("caption");
    // Today is 15 Dec 2025; the dates played are those of `dates` below.
    QTest::newRow("all, undated too")
        << int(Period::Kind::all)
        << QStringList{QStringLiteral("15 Sep 2025"), QStringLiteral("16 Sep 2025"),
                       QStringLiteral("30 Sep 2025"), QStringLiteral("01 Oct 2025"),
                       QStringLiteral("31 Oct 2025"), QStringLiteral("01 Nov 2025"),
                       QStringLiteral("17 Nov 2025"), QStringLiteral("18 Nov 2025"),
                       QStringLiteral("15 Dec 2025"), QStringLiteral("16 Dec 2025"),
                       QStringLiteral("someday")}
        << QStringLiteral("All results");
    QTest::newRow("last 4 weeks, today included")
        << int(Period::Kind::last_four_weeks)
        << QStringList{QStringLiteral("18 Nov 2025"), QStringLiteral("15 Dec 2025")}
        << QStringLiteral("Last 4 weeks (18 Nov 2025 to 15 Dec 2025)");
    QTest::newRow("last 3 months")
        << int(Period::Kind::last_three_months)
        << QStringList{QStringLiteral("16 Sep 2025"), QStringLiteral("30 Sep 2025"),
                       QStringLiteral("01 Oct 2025"), QStringLiteral("31 Oct 2025"),
                       QStringLiteral("01 Nov 2025"), QStringLiteral("17 Nov 2025"),
                       QStringLiteral("18 Nov 2025"), QStringLiteral("15 Dec 2025")}
        << QStringLiteral("Last 3 months (16 Sep 2025 to 15 Dec 2025)");
    QTest::newRow("from 1 to 31 October, both days whole")
        << int(Period::Kind::between)
        << QStringList{QStringLiteral("01 Oct 2025"), QStringLiteral("31 Oct 2025")}
        << QStringLiteral("From 01 Oct 2025 to 31 Oct 2025");
}

void TestProgressRules::a_period_keeps_its_days() {
    QFETCH(int, kind);
    QFETCH(QStringList, kept);
    QFETCH(QString, caption);
    const QStringList dates{
        QStringLiteral("15 Sep 2025"), QStringLiteral("16 Sep 2025"), QStringLiteral("30 Sep 2025"),
        QStringLiteral("01 Oct 2025"), QStringLiteral("31 Oct 2025"), QStringLiteral("01 Nov 2025"),
        QStringLiteral("17 Nov 2025"), QStringLiteral("18 Nov 2025"), QStringLiteral("15 Dec 2025"),
        QStringLiteral("16 Dec 2025"), QStringLiteral("someday")};
    QList<StoredResult> played;
    for (const QString& date : dates) {
        played.append(result(QStringLiteral("Ali"), 1, QStringLiteral("beginner"), 10, date));
    }
    // The last minute of a day is still that day.
    played[4].time_stamp = QStringLiteral("23:59");
    ClassResults results;
    results.add(played);
    Period period;
    period.kind = static_cast<Period::Kind>(kind);
    period.from = QDate(2025, 10, 1);
    period.to = QDate(2025, 10, 31);
    const QDate today(2025, 12, 15);
    QStringList shown;
    for (int i : in_period(results, results.children().first().results, period, today)) {
        shown << std::get<QString>(results.result(i).date_stamp);
    }
    // A child's results are kept oldest first, the undated before the rest.
    if (kind == int(Period::Kind::all)) kept.move(kept.size() - 1, 0);
    QCOMPARE(shown, kept);
    QCOMPARE(period.caption(today), caption);
}

QTEST_APPLESS_MAIN(TestProgressRules)
#include "test_progress_rules.moc"
