// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Bytes a file holds as text, decoded from UTF-8, with every byte that is not
// part of a valid UTF-8 sequence shown as its hexadecimal value in angle
// brackets ("Kid⟨FF⟩"): two names that differ only in such bytes look
// different, where decoding alone shows both as "Kid�". The bytes themselves
// are kept apart (StoredBytes) and go back into the file as they were.
QString from_stored_bytes(const char* bytes, qsizetype size);
