// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/stored_text.h"

namespace {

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
