// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QHash>
#include <QString>

// Answers the screens ask for again and again (how a text measures, how a
// caption is shaped), remembered by all they depend on: every screen is built
// afresh, and the same captions and cells come back on every visit. The
// memory is bounded; when full, it starts afresh.
template <typename Key, typename Answer>
class Remembered {
public:
    explicit Remembered(qsizetype capacity) : most(capacity) {}

    // The answer for `key`, a copy of the one kept; `work()` gives it the
    // first time it is asked for.
    template <typename Work>
    Answer operator()(const Key& key, Work&& work) {
        if (const auto known = answers.constFind(key); known != answers.cend()) return *known;
        if (answers.size() >= most) answers.clear();
        return *answers.insert(key, work());
    }

private:
    qsizetype most;
    QHash<Key, Answer> answers;
};

// Texts longer than this are rare and costly to keep: they are measured or
// shaped each time they are asked for.
inline constexpr qsizetype longest_remembered_text = 200;

// A text in a font, and one number more (a width, a resolution).
struct TextKey {
    QString text;
    QFont font;
    int number = 0;
    bool operator==(const TextKey&) const = default;
};
inline size_t qHash(const TextKey& key, size_t seed) {
    return qHashMulti(seed, key.text, key.font, key.number);
}
