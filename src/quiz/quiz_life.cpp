// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/quiz_life.h"

#include <algorithm>

std::function<void()> QuizLife::later(std::function<void()> body) {
    // Held weakly, so a waiting step does not prolong the quiz's life.
    return [life = weak_from_this(), body = std::move(body)] {
        const std::shared_ptr<QuizLife> quiz = life.lock();
        if (quiz && quiz->live) body();
    };
}

qint64 QuizLife::next_beat(qint64 ms, qint64 now_ms) {
    beat += ms;
    // With the beat moved to 2000 and now at 2030, the wait is 0.
    return std::max<qint64>(0, beat - now_ms);
}
