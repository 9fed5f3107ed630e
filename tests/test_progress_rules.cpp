// SPDX-License-Identifier: GPL-3.0-or-later
// The answers the grown-ups' program gives, without a window: a child's trend
// per level and difficulty, worked out by hand, and the period they cover.

#include "progress/class_results.h"
#include "progress/trend.h"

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
// the one of Monday 03 Mar 2025); "w6 x20" a quiz given up with 20 in week 6;
// "m4 300" one on the 10th of the 4th month from March 2025.
QList<StoredResult> plays(const QStringList& plays) {
    QList<StoredResult> made;
    const QDate week_one(2025, 3, 3);
    for (const QString& play : plays) {
        const QStringList parts = play.split(QLatin1Char(' '));
        const int count = parts.at(0).mid(1).toInt();
        const QDate day = parts.at(0).startsWith(QLatin1Char('w'))
                              ? week_one.addDays(qint64{7} * (count - 1))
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
    void files_read_one_by_one_are_as_one();
    void a_copy_is_counted_once_and_named();
    void a_period_keeps_its_days_data();
    void a_period_keeps_its_days();
};

void TestProgressRules::a_trend_worked_out_by_hand_data() {
    QTest::addColumn<QStringList>("played");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("given_up");
    QTest::addColumn<double>("first");   // -1: none
    QTest::addColumn<double>("latest");  // -1: none
    QTest::addColumn<QString>("sentence");

    // Week 1 averages (180 + 200) / 2 = 190, week 6 (300 + 320) / 2 = 310;
    // the two quizzes given up in week 6 would pull it to 165 if counted.
    QTest::newRow("improving")
        << QStringList{QStringLiteral("w1 180"), QStringLiteral("w1 200"), QStringLiteral("w3 250"),
                       QStringLiteral("w6 300"), QStringLiteral("w6 x20"), QStringLiteral("w6 320"),
                       QStringLiteral("w6 x20")}
        << int(Trend::Direction::improving) << 5 << 2 << 190.0 << 310.0
        << QStringLiteral(
               "Level 2 · Beginner: improving, average 190 → 310 over 6 weeks, 2 quizzes given up");
    // 205 → 212: within 10 % of 205 (20.5 points).
    QTest::newRow("steady") << QStringList{QStringLiteral("w1 200"), QStringLiteral("w1 210"),
                                           QStringLiteral("w3 212")}
                            << int(Trend::Direction::steady) << 3 << 0 << 205.0 << 212.0
                            << QStringLiteral(
                                   "Level 2 · Beginner: steady, average 205 → 212 over "
                                   "3 weeks");
    // A quiz given up in the first week does not make it the first average.
    QTest::newRow("falling") << QStringList{QStringLiteral("w1 x5"), QStringLiteral("w2 300"),
                                            QStringLiteral("w3 250"), QStringLiteral("w5 200"),
                                            QStringLiteral("w5 220")}
                             << int(Trend::Direction::falling) << 4 << 1 << 300.0 << 210.0
                             << QStringLiteral(
                                    "Level 2 · Beginner: falling, average 300 → 210 "
                                    "over 4 weeks, 1 quiz given up");
    QTest::newRow("too few quizzes")
        << QStringList{QStringLiteral("w1 150"), QStringLiteral("w3 171")}
        << int(Trend::Direction::too_few) << 2 << 0 << 150.0 << 171.0
        << QStringLiteral(
               "Level 2 · Beginner: too few quizzes to tell yet, 2 finished, average "
               "161");
    QTest::newRow("all in one week")
        << QStringList{QStringLiteral("w2 100"), QStringLiteral("w2 400"), QStringLiteral("w2 250")}
        << int(Trend::Direction::too_few) << 3 << 0 << 250.0 << 250.0
        << QStringLiteral(
               "Level 2 · Beginner: too few quizzes to tell yet, 3 finished, average "
               "250");
    QTest::newRow("given up only")
        << QStringList{QStringLiteral("w1 x40"), QStringLiteral("w2 x90"), QStringLiteral("w2 x10")}
        << int(Trend::Direction::given_up_only) << 0 << 3 << -1.0 << -1.0
        << QStringLiteral("Level 2 · Beginner: no quiz finished yet, 3 quizzes given up");
    // Over more than 26 weeks the steps are months: March (100 + 140) / 2 =
    // 120 against October 300, eight months.
    QTest::newRow("monthly over a long range")
        << QStringList{QStringLiteral("m1 100"), QStringLiteral("m1 140"), QStringLiteral("m4 200"),
                       QStringLiteral("m8 300")}
        << int(Trend::Direction::improving) << 4 << 0 << 120.0 << 300.0
        << QStringLiteral("Level 2 · Beginner: improving, average 120 → 300 over 8 months");
}

void TestProgressRules::a_trend_worked_out_by_hand() {
    QFETCH(QStringList, played);
    QFETCH(int, direction);
    QFETCH(int, finished);
    QFETCH(int, given_up);
    QFETCH(double, first);
    QFETCH(double, latest);
    QFETCH(QString, sentence);

    ClassResults results;
    results.add(plays(played));
    QCOMPARE(results.children().size(), 1);
    const QList<Trend> trends =
        trends_of(results, results.children().first(), Period{}, QDate(2025, 12, 15));
    QCOMPARE(trends.size(), 1);
    const Trend& trend = trends.first();
    QCOMPARE(trend.sentence, sentence);
    QCOMPARE(int(trend.direction), direction);
    QCOMPARE(trend.finished, finished);
    QCOMPARE(trend.given_up, given_up);
    QCOMPARE(trend.first_average.value_or(-1), first);
    QCOMPARE(trend.latest_average.value_or(-1), latest);
    int counted = 0;
    for (const TrendStep& step : trend.steps) {
        counted += step.finished + step.given_up;
        // Steps are whole weeks from a Monday, or whole months.
        QCOMPARE(step.start.dayOfWeek() == 1 || step.start.day() == 1, true);
    }
    QCOMPARE(counted, played.size());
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
                 result(QStringLiteral("Ali"), 7, QStringLiteral("advance"), 80, day),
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
                scores << QString::number(std::get<qint64>(results.results().at(i).score));
            }
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(child.name)
                         .arg(child.quizzes)
                         .arg(child.last_date, scores.join(QLatin1Char(',')))
                         .arg(child.best_per_level.at(0).value_or(-1));
        }
        return lines;
    };
    QCOMPARE(described(one_by_one),
             (QStringList{QStringLiteral("Ada 1 01 Mar 2025 90 90"),
                          QStringLiteral("Mia 6 13 Mar 2025 66,40,50,60,70,65 66"),
                          QStringLiteral("Tom 2 11 Mar 2025 80,30 30")}));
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
    QCOMPARE(results.results().size(), 49);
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
        shown << std::get<QString>(results.results().at(i).date_stamp);
    }
    // A child's results are kept oldest first, the undated before the rest.
    if (kind == int(Period::Kind::all)) kept.move(kept.size() - 1, 0);
    QCOMPARE(shown, kept);
    QCOMPARE(period.caption(today), caption);
}

QTEST_APPLESS_MAIN(TestProgressRules)
#include "test_progress_rules.moc"
