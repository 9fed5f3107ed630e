// SPDX-License-Identifier: GPL-3.0-or-later
// The home screen: leaderboard, profiles and the new-player form.

#include "app/layout.h"
#include "app/orbelle_app.h"
#include "lobby/board_line.h"
#include "lobby/leaderboard_cells.h"
#include "text/capitalised.h"
#include "text/outside_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QUrl>

#include <algorithm>

using layout::Column;
using layout::Frame;
using layout::Place;
using layout::Row;
using theme::Family;

namespace {

const QString cyan = QStringLiteral("#00D4FF");
const QString panel_colour = QStringLiteral("#1e1e1e");

// A cell sits at the left edge of its column, 5 px in from the left in the
// first column and 2 px elsewhere, 2 px from the right.
QMargins cell_margins(BoardColumn column) {
    return {column == BoardColumn::rank ? 5 : 2, 0, 2, 0};
}

// A cell's text may come from anywhere (a date of ten thousand characters in
// an odd file), so it is shortened with "…" where it would make its column
// wider than half as much again as the column's minimum. Texts the game itself
// stores always fit.
int widest_cell(BoardColumn column) {
    return head_of(column).width * 3 / 2;
}

BoardLine* header_line() {
    QList<BoardLine::Cell> cells;
    for (const BoardColumnHead& head : board_columns) {
        cells << BoardLine::Cell{QString::fromLatin1(head.header),
                                 theme::font(Family::helvetica, 15, theme::bold), QColor(cyan),
                                 cell_margins(head.column), widest_cell(head.column)};
    }
    return new BoardLine(cells);
}

BoardLine* result_line(int rank, const LeaderboardRow& row) {
    const LeaderboardCells texts = leaderboard_cells(rank, row);
    QList<BoardLine::Cell> cells;
    for (const BoardColumnHead& head : board_columns) {
        const LeaderboardCell& cell = texts[head.column];
        cells << BoardLine::Cell{
            cell.text,
            theme::font(Family::courier, 14,
                        theme::typed | (cell.bold ? theme::bold : theme::regular)),
            QColor(cell.colour),
            cell_margins(head.column),
            widest_cell(head.column),
            cell.whole};
    }
    auto* line = new BoardLine(cells);
    line->setObjectName(QStringLiteral("leaderboard_row"));
    // Read as a row of a table: each cell as a screen reader reads it on its
    // own (the whole stored text of a shortened one), after its column's name
    // ("Rank 1, Name Budi, Age 9, ...").
    QStringList read;
    for (const BoardColumnHead& head : board_columns) {
        const QString name = capitalised(QString::fromLatin1(head.header));
        // The cells show "#1", a score padded to its column, "Level 2".
        const QString value = head.column == BoardColumn::rank
                                  ? QString::number(rank)
                                  : line->spoken(place_of(head.column)).simplified();
        read << (value.startsWith(name + QLatin1Char(' ')) ? value
                                                           : name + QLatin1Char(' ') + value);
    }
    line->setAccessibleName(read.join(QStringLiteral(", ")));
    return line;
}

// The widest cell of each column, header included.
QList<int> widest_texts(const QList<BoardLine*>& lines) {
    QList<int> widths;
    for (int column = 0; column < board_column_count; ++column) {
        int width = 0;
        for (const BoardLine* line : lines) {
            width = std::max(width, line->cells().at(column).hint.width());
        }
        widths << width;
    }
    return widths;
}

// The header (first of `lines`) and every line share their column widths, so
// the columns stay lined up under their headers. Each column asks for its
// minimum, or its widest cell where a text does not fit (a long difficulty in
// a large font). In a window too narrow for that, the name column gives up
// width first, down to what its header needs (the names are shortened with
// "…"); then the others, from the right, each down to its widest text.
void share_board_columns(const QList<BoardLine*>& lines) {
    const QList<int> widest = widest_texts(lines);
    const int name = place_of(BoardColumn::name);
    QList<int> wanted;
    QList<int> least = widest;
    for (const BoardColumnHead& head : board_columns) {
        wanted << std::max(head.width, widest.at(place_of(head.column)));
    }
    least[name] = lines.first()->cells().at(name).hint.width();
    QList<int> order{name};
    for (int column = board_column_count - 1; column >= 0; --column) {
        if (column != name) order << column;
    }
    share_columns(lines, wanted, least, order);
}

QString profile_caption(const Profile& profile) {
    return QStringLiteral("📌 ") + isolated(profile.name) + QStringLiteral(" (") +
           isolated(profile.grade) + QStringLiteral(")");
}

const QStringList rules{
    QStringLiteral("ZELVARO - OFFICIAL GUIDE"),
    QString(),
    QStringLiteral("1. HOW TO PLAY:"),
    QStringLiteral("• Register/Select profile and pick a level."),
    QStringLiteral("• Answer 50 questions to complete the session."),
    QString(),
    QStringLiteral("2. SCORING SYSTEM:"),
    QStringLiteral("• Points = Remaining Seconds on the clock."),
    QStringLiteral("• Faster answers give higher scores."),
    QStringLiteral("• Wrong or timed-out answers give 0 points."),
    QString(),
    QStringLiteral("3. CONTROLS:"),
    QStringLiteral("• Single-click the correct answer to move forward."),
    QString(),
    QStringLiteral("4. SURRENDER:"),
    QStringLiteral("• Quits the game and saves your current progress instantly."),
};

}  // namespace

void OrbelleApp::show_profile_selection() {
    // Results still waiting go in first, so the leaderboard shows them. Both
    // reads come before the screen is cleared: when the data file fails, the
    // screen on show stays and the guard reports the failure.
    store_waiting();
    const QList<LeaderboardRow> board = database().leaderboard();
    const QList<Profile> profiles = database().list_profiles();

    clear_ui();
    is_surrendered = false;

    auto* screen = new Frame(theme::frame);
    screen->setObjectName(QStringLiteral("home_screen"));
    Column column(screen);

    // Title and rules button.
    auto* header = column.add(new Frame, Place::across, 0, {0, 10});
    Row header_row(header);
    header_row.left(layout::label(QStringLiteral("ZELVARO GAME :    FROM ZERO TO HERO!"),
                                  theme::font(Family::impact, 30)));
    auto* how_to_play = header_row.right(layout::button(
        QStringLiteral("HOW TO PLAY"), theme::font(Family::helvetica, 14, theme::bold),
        {.colour = QStringLiteral("#FF9800")}));
    how_to_play->setObjectName(QStringLiteral("how_to_play"));
    on_click(how_to_play, [this] { show_how_to_play(); });

    // Leaderboard.
    auto* panel =
        column.add(new Frame(QStringLiteral("#0A0A0A"), 10, 2), Place::across, 0, {0, 10});
    panel->setObjectName(QStringLiteral("leaderboard"));
    Column board_column(panel);
    board_column.add(
        layout::label(QStringLiteral("🏆 LEADERBOARD 🏆"),
                      theme::font(Family::helvetica, 22, theme::bold), QStringLiteral("#FFD700")),
        Place::centred, 0, {10, 5});
    BoardLine* header_cells = header_line();
    QList<BoardLine*> lines{header_cells};
    for (int i = 0; i < board.size(); ++i) lines << result_line(i + 1, board.at(i));
    share_board_columns(lines);

    auto* header_strip =
        board_column.add(new Frame(QStringLiteral("#1a1a1a")), Place::across, 15, {5, 0});
    header_strip->setObjectName(QStringLiteral("leaderboard_header"));
    Column(header_strip).add(header_cells, Place::across);
    auto* rows = board_column.add(layout::scrolling(200), Place::across, 15, 8);
    rows->setObjectName(QStringLiteral("leaderboard_rows"));
    Column row_column(rows->widget());
    for (BoardLine* line : lines.mid(1)) row_column.add(line, Place::across, 0, 2);
    walk_lines(lines.mid(1));

    // Profiles on the left, the new-player form on the right.
    auto* content = column.add(new Frame, Place::across, 0, 5);
    content->setFixedHeight(250);
    Row content_row(content);

    auto* profiles_panel = content_row.left(new Frame(panel_colour, 8), {0, 5}, {}, true);
    profiles_panel->setObjectName(QStringLiteral("profiles"));
    Column profiles_column(profiles_panel);
    profiles_column.add(layout::label(QStringLiteral("👤 SELECT PROFILE"),
                                      theme::font(Family::helvetica, 16, theme::bold), cyan),
                        Place::centred, 0, 5);
    auto* list = new Frame(theme::inner_frame);
    auto* list_area = layout::scrolling(85);
    list_area->setMinimumHeight(0);
    list_area->setMaximumHeight(QWIDGETSIZE_MAX);
    Column(list).add(list_area, Place::fill);
    profiles_column.add(list, Place::fill, 8, 5);
    Column list_column(list_area->widget());
    for (const Profile& profile : profiles) {
        auto* choose =
            list_column.add(layout::fitted_button(profile_caption(profile),
                                                  theme::font(Family::helvetica, 12, theme::typed)),
                            Place::across, 0, 2);
        choose->setObjectName(QStringLiteral("profile"));
        choose->setAccessibleName(profile.name + QStringLiteral(", ") + profile.grade);
        on_click(choose, [this, profile] {
            login_player(profile.name, profile.age, profile.grade, profile.stored_name);
        });
    }
    if (profiles.isEmpty()) {
        auto* none = list_column.add(
            layout::label(QStringLiteral("No profiles yet"), theme::font(Family::helvetica, 12)),
            Place::centred, 0, 8);
        none->setObjectName(QStringLiteral("no_profiles"));
    }

    auto* form_panel = content_row.right(new Frame(panel_colour, 8), {5, 0}, {}, true);
    form_panel->setObjectName(QStringLiteral("new_player"));
    Column form_column(form_panel);
    form_column.add(
        layout::label(QStringLiteral("✨ NEW PLAYER"),
                      theme::font(Family::helvetica, 16, theme::bold), QStringLiteral("#4CAF50")),
        Place::centred, 0, 5);
    auto* form = form_column.add(new Frame, Place::fill, 12, 2);
    Column fields(form);
    auto* name_label = fields.add(
        layout::label(QStringLiteral("Name:"), theme::font(Family::helvetica, 12)), Place::across);
    entry_name = fields.add(
        layout::input(QStringLiteral("Your name"), theme::font(Family::helvetica, 12), 28),
        Place::across, 0, {0, 5});
    entry_name->setObjectName(QStringLiteral("entry_name"));
    entry_name->setAccessibleName(QStringLiteral("Name"));
    name_label->setBuddy(entry_name);
    auto* age_label = fields.add(
        layout::label(QStringLiteral("Age:"), theme::font(Family::helvetica, 12)), Place::across);
    entry_age = fields.add(
        layout::input(QStringLiteral("Your age"), theme::font(Family::helvetica, 12), 28),
        Place::across, 0, {0, 8});
    entry_age->setObjectName(QStringLiteral("entry_age"));
    entry_age->setAccessibleName(QStringLiteral("Age"));
    age_label->setBuddy(entry_age);
    auto* start = fields.add(
        layout::button(QStringLiteral("🚀 START"), theme::font(Family::helvetica, 13, theme::bold),
                       {.colour = QStringLiteral("#2ECC71"), .height = 32}),
        Place::across);
    start->setObjectName(QStringLiteral("start"));
    start->setAccessibleName(QStringLiteral("Start"));
    on_click(start, [this] { register_player(); });
    // Enter in either input presses "START", for players who use the keyboard.
    // The step is a keyboard one: the next screen gets the focus.
    for (QLineEdit* entry : {entry_name.data(), entry_age.data()}) {
        QObject::connect(entry, &QLineEdit::returnPressed, start, [this, start] {
            entered_by_key = true;
            start->click();
            entered_by_key = false;
        });
    }

    // The makers' website.
    auto* link_row = column.add(new Frame, Place::across, 0, {2, 0});
    link_row->setFixedHeight(25);
    auto* website_link = Column(link_row).add(
        layout::button(
            QStringLiteral("Visit Tamborel"), theme::font(Family::helvetica, 12, theme::underline),
            {.colour = theme::transparent, .text_colour = QStringLiteral("#3498DB"), .height = 25}),
        Place::centred);
    website_link->setObjectName(QStringLiteral("visit_website"));
    on_click(website_link, [this] { open_web(); });

    mount(layout::spaced(screen, 30, 10));
    entry_name->setFocus();
}

void OrbelleApp::show_how_to_play() {
    services.inform(QStringLiteral("How to Play"), rules.join(QLatin1Char('\n')));
}

void OrbelleApp::open_web() {
    services.open_url(QUrl(QString::fromLatin1(website)));
}
