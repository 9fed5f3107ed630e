// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby's rules: age text, grade labels and leaderboard cells.

#include "lobby/leaderboard_cells.h"
#include "lobby/player_rules.h"

#include <QtTest>

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

// Runs table-driven checks: a slot ending in _data fills a table, then Qt Test calls its partner
// once per row, which fetches the columns by name and compares them with what grade_label,
// parse_age or leaderboard_cells returns. Leaderboard cases start from one complete row and alter
// it, so a failure points at the altered field. Two slots without tables check cells together: the
// full text kept behind a cut name, and a whole line at rank 1. The metatype declarations let
// these types travel through the tables as QVariant.
Q_DECLARE_METATYPE(LeaderboardRow)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(BoardColumn)

namespace {

// Row colours: gold at rank 1, white at the other ranks tried here. Columns with a colour of their
// own spell it out in their cases.
const QString gold = u"#FFD700"_s;
const QString white = u"#FFFFFF"_s;

// A finished level 2 "advance" quiz by Ali; each case changes what it tests.
LeaderboardRow ali() {
    // The qint64 braces fix the stored kind as an integer; the REAL cases below put a double in
    // the same fields.
    return {u"Ali"_s,    qint64{9},        qint64{2},  u"advance"_s,
            qint64{120}, u"05 Mar 2026"_s, u"09:05"_s, u"FINISHED"_s};
}

// Applies the change to a fresh row, so cases can't affect each other. The callable must take the
// row by reference, or it would alter only a copy.
template <typename Change>
LeaderboardRow ali_with(Change change) {
    LeaderboardRow row = ali();
    change(row);
    return row;
}

}  // namespace

class LobbyRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Everything below 7 is preschool, negative ages included. From 7 to 12 the grade is the age
    // less 6: 7 gives 1, 9 gives 3, 12 gives 6.
    void grade_label_by_age_data() {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("grade");
        QTest::newRow("negative") << qint64{-3} << "Pra Sekolah";
        QTest::newRow("zero") << qint64{0} << "Pra Sekolah";
        QTest::newRow("6") << qint64{6} << "Pra Sekolah";
        QTest::newRow("7") << qint64{7} << "Darjah 1";
        QTest::newRow("9") << qint64{9} << "Darjah 3";
        QTest::newRow("12") << qint64{12} << "Darjah 6";
        // The subtraction stops after 12: from here the label carries the age itself, so 13 gives
        // 13 and 40 gives 40.
        QTest::newRow("13 is not Darjah 7") << qint64{13} << "Darjah 13";
        QTest::newRow("adult") << qint64{40} << "Darjah 40";
    }
    void grade_label_by_age() {
        QFETCH(qint64, age);
        QFETCH(QString, grade);
        QCOMPARE(grade_label(age), grade);
    }

    // Accepted is one optional sign followed by ASCII digits, with a value that fits qint64;
    // leading zeros do no harm.
    void age_text_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("age");
        // Typed as the column is, because a bare std::nullopt has another type and the table would
        // reject it.
        const std::optional<qint64> refused;
        QTest::newRow("plain") << "9" << std::optional<qint64>(9);
        QTest::newRow("plus sign") << "+9" << std::optional<qint64>(9);
        QTest::newRow("minus sign") << "-3" << std::optional<qint64>(-3);
        QTest::newRow("leading zeros") << "007" << std::optional<qint64>(7);
        QTest::newRow("largest") << "9223372036854775807"
                                 << std::optional<qint64>(std::numeric_limits<qint64>::max());
        // The smallest value's magnitude is one more than the largest value, so reading the digits
        // as a positive qint64 and then negating would fail here.
        QTest::newRow("smallest") << "-9223372036854775808"
                                  << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("letters") << "abc" << refused;
        QTest::newRow("decimal point") << "9.5" << refused;
        // The spelling decides, not the value: 7.0 is a whole number and is still refused.
        QTest::newRow("whole decimal") << "7.0" << refused;
        QTest::newRow("exponent") << "1e3" << refused;
        QTest::newRow("hexadecimal") << "0x10" << refused;
        QTest::newRow("digits then letters") << "9abc" << refused;
        QTest::newRow("inner space") << "1 0" << refused;
        QTest::newRow("underscore") << "1_000" << refused;
        // Unicode counts this and the next one as decimal digits, so a test such as QChar::isDigit
        // would let them through.
        QTest::newRow("full-width digit") << "９" << refused;
        QTest::newRow("Arabic-Indic digit") << "٩" << refused;
        QTest::newRow("sign alone") << "+" << refused;
        QTest::newRow("two signs") << "+-9" << refused;
        // It has 19 digits, as many as the largest accepted value, so counting digits can't
        // replace an overflow check.
        QTest::newRow("one past the largest") << "9223372036854775808" << refused;
        QTest::newRow("twenty digits") << "99999999999999999999" << refused;
    }
    void age_text() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, age);
        // A refusal must be an empty optional; an age of 0 would not compare equal to it.
        QCOMPARE(parse_age(text), age);
    }

    // Most cases use rank 2, where the row colour is white; those at rank 1 show whether a cell
    // takes the row colour or keeps its own.
    void leaderboard_cell_data() {
        QTest::addColumn<int>("rank");
        QTest::addColumn<LeaderboardRow>("row");
        QTest::addColumn<BoardColumn>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("bold");

        const QString twenty = u"ABCDEFGHIJKLMNOPQRST"_s;
        QTest::newRow("20-character name whole") << 2 << ali_with([&](auto& r) { r.name = twenty; })
                                                 << BoardColumn::name << twenty << white << false;
        // One character over the limit of 20: the first 18, A to R, stay and two dots follow,
        // which makes 20 again.
        QTest::newRow("21-character name cut")
            << 2 << ali_with([&](auto& r) { r.name = twenty + u"U"_s; }) << BoardColumn::name
            << u"ABCDEFGHIJKLMNOPQR.."_s << white << false;
        // Counted as characters, not as UTF-16 halves.
        const QString emoji = u"😀"_s;
        // Each emoji takes two UTF-16 units, so this name has a QString size of 40 and must still
        // count as 20.
        QTest::newRow("20 emoji whole")
            << 2 << ali_with([&](auto& r) { r.name = emoji.repeated(20); }) << BoardColumn::name
            << emoji.repeated(20) << white << false;
        QTest::newRow("21 emoji cut")
            << 2 << ali_with([&](auto& r) { r.name = emoji.repeated(21); }) << BoardColumn::name
            << emoji.repeated(18) + u".."_s << white << false;

        QTest::newRow("age") << 2 << ali() << BoardColumn::age << "9" << white << false;
        // Zero is shown like a missing age, unlike a score of 0, which is printed.
        QTest::newRow("age 0") << 2 << ali_with([](auto& r) { r.age = qint64{0}; })
                               << BoardColumn::age << "-" << white << false;
        QTest::newRow("age missing") << 2 << ali_with([](auto& r) { r.age = std::monostate{}; })
                                     << BoardColumn::age << "-" << white << false;

        // A row with neither level nor difficulty: both show a dash, but level keeps its own
        // colour and bold while difficulty falls back to the row colour.
        const auto legacy = ali_with([](auto& r) {
            r.level = std::monostate{};
            r.difficulty = std::monostate{};
        });
        QTest::newRow("level") << 2 << ali() << BoardColumn::level << "Level 2"
                               << "#00D4FF" << true;
        // Whatever kind of number the file holds, it shows as stored; a built
        // with the sanitizers catches any out-of-range conversion on the way.
        const auto level = [](DbValue value) {
            return ali_with([&](auto& r) { r.level = value; });
        };
        QTest::newRow("REAL level") << 2 << level(2.5) << BoardColumn::level << "Level 2.5"
                                    << "#00D4FF" << true;
        // Far outside the qint64 range, so the value has to be formatted as a double and not cast
        // to an integer first.
        QTest::newRow("huge REAL level")
            << 2 << level(1e300) << BoardColumn::level << "Level 1e+300"
            << "#00D4FF" << true;
        QTest::newRow("infinite level") << 2 << level(std::numeric_limits<double>::infinity())
                                        << BoardColumn::level << "Level inf"
                                        << "#00D4FF" << true;
        // Passing through a double would round this to 9223372036854775808, so integers need their
        // own path to text.
        QTest::newRow("largest INTEGER level") << 2 << level(std::numeric_limits<qint64>::max())
                                               << BoardColumn::level << "Level 9223372036854775807"
                                               << "#00D4FF" << true;
        QTest::newRow("text level")
            << 2 << level(u"two"_s) << BoardColumn::level << u"Level two"_s << "#00D4FF" << true;
        // A negative age is printed; the dash stands for zero and missing only.
        QTest::newRow("REAL age") << 2 << ali_with([](auto& r) { r.age = -1e300; })
                                  << BoardColumn::age << "-1e+300" << white << false;
        QTest::newRow("REAL score")
            << 2 << ali_with([](auto& r) { r.score = 1e300; }) << BoardColumn::score << "1e+300"
            << "#2ECC71" << true;
        QTest::newRow("old row: level") << 2 << legacy << BoardColumn::level << "-"
                                        << "#00D4FF" << true;
        QTest::newRow("old row: difficulty")
            << 2 << legacy << BoardColumn::difficulty << "-" << white << false;
        QTest::newRow("old row at rank 1: difficulty")
            << 1 << legacy << BoardColumn::difficulty << "-" << gold << false;

        QTest::newRow("beginner") << 2 << ali_with([](auto& r) { r.difficulty = u"beginner"_s; })
                                  << BoardColumn::difficulty << "Beginner"
                                  << "#4CAF50" << false;
        QTest::newRow("intermediate")
            << 2 << ali_with([](auto& r) { r.difficulty = u"intermediate"_s; })
            << BoardColumn::difficulty << "Intermediate"
            << "#FF9800" << false;
        // Same text as the lower-case value but in the row colour: the difficulty's own colour
        // depends on the exact stored spelling.
        QTest::newRow("stored Beginner")
            << 2 << ali_with([](auto& r) { r.difficulty = u"Beginner"_s; })
            << BoardColumn::difficulty << u"Beginner"_s << white << false;
        // The first letter is raised and the rest lowered for display, yet the spelling still
        // matches no known difficulty, so gold applies.
        QTest::newRow("stored ADVANCE at rank 1")
            << 1 << ali_with([](auto& r) { r.difficulty = u"ADVANCE"_s; })
            << BoardColumn::difficulty << u"Advance"_s << gold << false;

        // Scores are padded on the left to four characters: 7 gets three spaces, 550 gets one.
        QTest::newRow("score 7") << 2 << ali_with([](auto& r) { r.score = qint64{7}; })
                                 << BoardColumn::score << "   7"
                                 << "#2ECC71" << true;
        QTest::newRow("score 550")
            << 2 << ali_with([](auto& r) { r.score = qint64{550}; }) << BoardColumn::score << " 550"
            << "#2ECC71" << true;
        QTest::newRow("score 0 is a score")
            << 2 << ali_with([](auto& r) { r.score = qint64{0}; }) << BoardColumn::score << "   0"
            << "#2ECC71" << true;
        // Four is a least width, so longer scores are neither cut nor padded.
        QTest::newRow("five-digit score") << 2 << ali_with([](auto& r) { r.score = qint64{12345}; })
                                          << BoardColumn::score << "12345"
                                          << "#2ECC71" << true;

        // An empty text gives the same dash as a missing value.
        QTest::newRow("date empty") << 2 << ali_with([](auto& r) { r.date_stamp = QString(); })
                                    << BoardColumn::date << "-" << white << false;
        QTest::newRow("time empty")
            << 2 << ali_with([](auto& r) { r.time_stamp = std::monostate{}; }) << BoardColumn::time
            << "-"
            << "#FFA500" << false;

        // Unlike difficulty, status gets its colour whatever the letter case, and is shown in
        // capitals.
        QTest::newRow("surrender in lower case")
            << 2 << ali_with([](auto& r) { r.status = u"surrender"_s; }) << BoardColumn::status
            << u"SURRENDER"_s << "#FF4444" << true;
        QTest::newRow("status missing")
            << 2 << ali_with([](auto& r) { r.status = std::monostate{}; }) << BoardColumn::status
            << "-"
            << "#4CAF50" << true;
    }
    void leaderboard_cell() {
        QFETCH(int, rank);
        QFETCH(LeaderboardRow, row);
        QFETCH(BoardColumn, column);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QFETCH(bool, bold);
        // The cell is copied out, since the object being indexed is a temporary that ends with
        // this statement.
        const LeaderboardCell cell = leaderboard_cells(rank, row)[column];
        QCOMPARE(cell.text, text);
        QCOMPARE(cell.colour, colour);
        QCOMPARE(cell.bold, bold);
    }

    // A name cut to its first 18 characters keeps the whole name, for the
    // screen reader and the tooltip; a cell shown whole keeps nothing more.
    void a_cut_name_keeps_the_whole_name() {
        const QString long_name = u"ABCDEFGHIJKLMNOPQRSTU"_s;
        const auto with_long_name = ali_with([&](auto& r) { r.name = long_name; });
        QCOMPARE(leaderboard_cells(2, with_long_name)[BoardColumn::name].whole, long_name);
        // in_order is a data member, so binding the loop to it keeps the whole temporary alive; a
        // function returning a reference would not, before C++23.
        for (const LeaderboardCell& cell : leaderboard_cells(2, ali()).in_order) {
            QVERIFY2(cell.whole.isEmpty(), qPrintable(cell.text));
        }
    }

    // The best line is gold only where the row colour applies; level, score,
    // time, status and a known difficulty keep their own colours.
    void rank_one_line() {
        // The fourth field, whole, is left out and so stays empty. Cells are looked up by column,
        // so the order of this list doesn't matter.
        const QList<std::pair<BoardColumn, LeaderboardCell>> expected{
            {BoardColumn::rank, {u"#1"_s, gold, true}},
            {BoardColumn::name, {u"Ali"_s, gold, false}},
            {BoardColumn::age, {u"9"_s, gold, false}},
            {BoardColumn::level, {u"Level 2"_s, u"#00D4FF"_s, true}},
            {BoardColumn::difficulty, {u"Advance"_s, u"#f44336"_s, false}},
            {BoardColumn::score, {u" 120"_s, u"#2ECC71"_s, true}},
            {BoardColumn::date, {u"05 Mar 2026"_s, gold, false}},
            {BoardColumn::time, {u"09:05"_s, u"#FFA500"_s, false}},
            {BoardColumn::status, {u"FINISHED"_s, u"#4CAF50"_s, true}},
        };
        const LeaderboardCells cells = leaderboard_cells(1, ali());
        for (const auto& [column, cell] : expected) {
            const LeaderboardCell& shown = cells[column];
            // The message spells out the column header, text, colour and weight, so a failure
            // tells which cell differs and how.
            QVERIFY2(shown == cell, qPrintable(QString::fromLatin1(head_of(column).header) +
                                               u": \""_s + shown.text + u"\" in "_s + shown.colour +
                                               (shown.bold ? u", bold"_s : u""_s)));
        }
        // Away from rank 1 the number stays bold but turns white. The extra parentheses keep the
        // macro from splitting the braces at their commas.
        QCOMPARE(leaderboard_cells(15, ali())[BoardColumn::rank],
                 (LeaderboardCell{u"#15"_s, white, true}));
    }
};

// No application object is created, so tests added here can't rely on one.
QTEST_APPLESS_MAIN(LobbyRulesTest)
#include "test_lobby_rules.moc"
