// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/outside_text.h"

#include "text/capitalised.h"

namespace {

// Makes outside strings fit for a one-line message. Control characters are swapped for pictures
// first, then the result is wrapped in directional isolates if it holds anything that could
// reorder its surroundings. Shortening comes before both, so the closing marks are never cut off.
constexpr char16_t first_strong_isolate = 0x2068;
constexpr char16_t pop_directional_isolate = 0x2069;

// Lists the harmless classes, so right-to-left letters and the embedding, override and isolate
// controls, closing mark included, all fall to the default.
bool may_reorder(QChar c) {
    switch (c.direction()) {
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirWS:
        case QChar::DirON:
        case QChar::DirBN:
        case QChar::DirNSM:
        case QChar::DirS:
        case QChar::DirB:
            return false;
        default:
            return true;
    }
}

bool opens_isolate(QChar c) {
    const char16_t code = c.unicode();
    return code == 0x2066 || code == 0x2067 || code == first_strong_isolate;
}

}  // namespace

QString visible_controls(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        const char16_t code = c.unicode();
        if (code < 0x20) {
            // One unit replaces one, so the length stays: 0x0A becomes 0x240A.
            c = QChar(char16_t(0x2400 + code));  // the control pictures: "␊" for a line feed
        } else if (code == 0x7F) {
            // DEL lies outside the run above; its picture has its own place.
            c = QChar(char16_t(0x2421));
        } else if (code == 0x2028 || code == 0x2029) {
            c = QChar(char16_t(0x2424));  // line and paragraph separators
        }
    }
    return line;
}

QString isolated(const QString& text) {
    bool reorders = false;
    // A closing isolate mark in the text with nothing open before it would
    // close the isolate put around it: one more opening each keeps it inside.
    int unmatched_closes = 0;
    // Openings not yet closed; each needs a close after the text, or it would swallow the outer
    // one.
    int open = 0;
    for (const QChar c : text) {
        reorders = reorders || may_reorder(c);
        if (opens_isolate(c)) {
            ++open;
        } else if (c.unicode() == pop_directional_isolate) {
            if (open > 0) {
                --open;
            } else {
                ++unmatched_closes;
            }
        }
    }
    if (!reorders) return text;
    // With one stray close and nothing left open: two openings, the text, one close. The stray
    // ends the inner isolate, the last mark the outer.
    return QString(unmatched_closes + 1, QChar(first_strong_isolate)) + text +
           QString(open + 1, QChar(pop_directional_isolate));
}

QString for_a_box(const QString& text, qsizetype most) {
    QString shown = text;
    if (shown.size() > most) {
        qsizetype length = most;
        // Never keeps half a surrogate pair; `most` must be at least 1 here.
        if (shown.at(length - 1).isHighSurrogate()) --length;
        shown = shown.left(length) + QChar(0x2026);
    }
    return isolated(visible_controls(shown));
}

QString quoted_path(const QString& path) {
    return QLatin1Char('"') + isolated(visible_controls(path)) + QLatin1Char('"');
}

QString described(const ScoreRecord& record) {
    // One arg() call fills all places in a single pass, so a name holding "%2" stays as it is.
    return QStringLiteral("• %1: %2 points, %3 %4, %5, %6 %7")
        .arg(record.name.isEmpty() ? QStringLiteral("(no player)") : for_a_box(record.name),
             QString::number(record.score), QStringLiteral("Level %1").arg(record.level),
             for_a_box(capitalised(record.difficulty)), for_a_box(record.status),
             for_a_box(record.date_stamp), for_a_box(record.time_stamp));
}
