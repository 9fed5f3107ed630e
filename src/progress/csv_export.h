// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/result_reader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Results as a CSV file that spreadsheet programs open as it is: UTF-8 with a
// byte-order mark, a header row, CRLF line ends and fields quoted as RFC 4180
// says (only those holding a comma, a quote or a line break). Values are
// written as stored, followed by the file each result came from
// (`files` is indexed by StoredResult::file). A text that begins with "=",
// "+", "-", "@", a tab or a carriage return gets a leading "'", so no
// spreadsheet takes it for a formula; numbers are written as numbers.
QByteArray results_csv(const QList<StoredResult>& results, const QStringList& files);

// Writes `contents` to `path` whole or not at all (a file that was there
// stays as it was on failure). Answers an empty text on success, else a plain
// sentence naming the file.
QString write_file(const QString& path, const QByteArray& contents);
