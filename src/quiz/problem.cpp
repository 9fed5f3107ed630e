// SPDX-License-Identifier: GPL-3.0-or-later
#include "quiz/problem.h"

#include <algorithm>
#include <utility>

namespace {

// Makes arithmetic questions, their spoken wording and their answer choices. The random numbers
// come from the caller's generator, which the draws advance, so reordering them changes the
// questions a given generator state yields. Both bounds of a draw are included.
int draw(Random& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

}  // namespace

Problem generate_problem(const Level& level, const QString& difficulty, Random& random) {
    switch (level.form) {
        case ProblemForm::plus_or_minus: {
            const int limit = difficulty == QLatin1String("beginner") ? 10 : 100;
            const bool plus = draw(random, 0, 1) == 0;
            int a = draw(random, 1, limit);
            int b = draw(random, 1, limit);
            // Keeps a difference from going below zero: 3 and 8 drawn for a minus become 8 - 3 =
            // 5.
            if (!plus && a < b) std::swap(a, b);
            const QChar sign = plus ? QLatin1Char('+') : QLatin1Char('-');
            return {QStringLiteral("%1 %2 %3").arg(a).arg(sign).arg(b), plus ? a + b : a - b};
        }
        case ProblemForm::times: {
            const int a = draw(random, 2, 12);
            const int b = draw(random, 1, 10);
            return {QStringLiteral("%1 \u00D7 %2").arg(a).arg(b), a * b};
        }
        case ProblemForm::times_bracketed_sum: {
            const int a = draw(random, 2, 12);
            const int b = draw(random, 1, 10);
            const int c = draw(random, 1, 10);
            return {QStringLiteral("%1 \u00D7 (%2 + %3)").arg(a).arg(b).arg(c), a * (b + c)};
        }
    }
    // Each form returns from its own case, so a new form needs one too.
    Q_UNREACHABLE();
}

Problem generate_problem(int level, const QString& difficulty, Random& random) {
    return generate_problem(level_at(level), difficulty, random);
}

QString spoken_problem(const QString& text) {
    QString words;
    for (const QChar sign : text) {
        switch (sign.unicode()) {
            case u'+':
                words += QStringLiteral(" plus ");
                break;
            case u'-':
                words += QStringLiteral(" minus ");
                break;
            case u'\u00D7':
                words += QStringLiteral(" times ");
                break;
            case u'\u00F7':
                words += QStringLiteral(" divided by ");
                break;
            case u'(':
                words += QStringLiteral(" open bracket ");
                break;
            case u')':
                words += QStringLiteral(" close bracket ");
                break;
            default:
                words += sign;
        }
    }
    // Neighbouring signs leave double spaces, as in "times  open bracket", and a closing bracket
    // leaves one at the end; this collapses and trims them.
    return words.simplified();
}

QList<int> answer_options(int correct, Random& random) {
    QList<int> options{correct};
    while (options.size() < 4) {
        const int candidate = correct + draw(random, -10, 10);
        // Rejected candidates are drawn again. The loop relies on `correct` not being negative: at
        // 0, the values 1 to 10 still remain for the three wrong options.
        if (candidate >= 0 && !options.contains(candidate)) options.append(candidate);
    }
    // Until here the correct answer is first in the list.
    std::shuffle(options.begin(), options.end(), random);
    return options;
}
