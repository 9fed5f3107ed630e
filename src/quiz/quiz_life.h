// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>

// The life of one quiz, from start_quiz until it ends: whether it still runs,
// and its beat. Every quiz gets a fresh one, and every step a quiz leaves for
// later (a countdown tick, the end of a feedback pause, a "yes" to the
// surrender question) holds on to its own quiz's life only: once that quiz has
// ended, or another has started and taken its place, the step does nothing.
// That one check, in later(), is what keeps a late step from acting.
class QuizLife : public std::enable_shared_from_this<QuizLife> {
public:
    // Quiz `number` (1 for the first of the game) starts at `now_ms` on the
    // steady clock, which is its first beat.
    QuizLife(int number, qint64 now_ms) : serial(number), beat(now_ms) {}

    int number() const { return serial; }
    bool running() const { return live; }

    // Ends the quiz. Answers whether it was still running, so of the two ways
    // a quiz can end (the last pause, a confirmed surrender) only the first
    // goes on to store it.
    bool end() { return std::exchange(live, false); }

    // `body`, to be run later: it runs only if this quiz is still running and
    // still the game's quiz then. Must be called on a life held by a shared_ptr.
    std::function<void()> later(std::function<void()> body);

    // The beat is when, on the steady clock, the countdown's latest step was
    // due. Each tick and pause is due a fixed time after it rather than after
    // the moment the previous step happened to run, so the few milliseconds a
    // timer runs late never add up. Moves the beat on by `ms` and answers how
    // long from `now_ms` until it is due (0 if already past).
    qint64 next_beat(qint64 ms, qint64 now_ms);
    // A pick is judged when it is made: the pause after it counts from then.
    void beat_at(qint64 now_ms) { beat = now_ms; }

private:
    int serial;
    bool live = true;
    qint64 beat;
};
