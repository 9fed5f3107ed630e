// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/outside_text.h"

#include "quiz/level.h"
#include "text/capitalised.h"

namespace {

constexpr char16_t first_strong_isolate = 0x2068;
constexpr char16_t pop_directional_isolate = 0x2069;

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

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there
// starts none (a stray continuation byte, an overlong form, a surrogate, a
// value past U+10FFFF, or a sequence cut short).
qsizetype valid_sequence(const unsigned char* at, qsizetype left) {
    const unsigned char lead = at[0];
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || at[1] < low || at[1] > high) return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (at[i] < 0x80 || at[i] > 0xBF) return 0;
    }
    return length;
}

}  // namespace

QString from_stored_bytes(const char* bytes, qsizetype size) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    QString text;
    qsizetype run = 0;  // start of the valid bytes not yet decoded
    qsizetype at = 0;
    while (at < size) {
        const qsizetype length = valid_sequence(data + at, size - at);
        if (length > 0) {
            at += length;
            continue;
        }
        text += QString::fromUtf8(bytes + run, at - run);
        text += QStringLiteral("\u27E8%1\u27E9").arg(data[at], 2, 16, QLatin1Char('0')).toUpper();
        run = ++at;
    }
    if (run == 0) return QString::fromUtf8(bytes, size);
    return text + QString::fromUtf8(bytes + run, size - run);
}

QString visible_controls(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        const char16_t code = c.unicode();
        if (code < 0x20) {
            c = QChar(char16_t(0x2400 + code));  // the control pictures: "␊" for a line feed
        } else if (code == 0x7F) {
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
    return QString(unmatched_closes + 1, QChar(first_strong_isolate)) + text +
           QString(open + 1, QChar(pop_directional_isolate));
}

QString for_a_box(const QString& text, qsizetype most) {
    QString shown = text;
    if (shown.size() > most) {
        qsizetype length = most;
        if (shown.at(length - 1).isHighSurrogate()) --length;
        shown = shown.left(length) + QChar(0x2026);
    }
    return isolated(visible_controls(shown));
}

QString quoted_path(const QString& path) {
    return QLatin1Char('"') + isolated(visible_controls(path)) + QLatin1Char('"');
}

QString described(const ScoreRecord& record) {
    return QStringLiteral("• %1: %2 points, %3 %4, %5, %6 %7")
        .arg(record.name.isEmpty() ? QStringLiteral("(no player)") : for_a_box(record.name),
             QString::number(record.score), level_label(record.level),
             for_a_box(capitalised(record.difficulty)), for_a_box(record.status),
             for_a_box(record.date_stamp), for_a_box(record.time_stamp));
}
