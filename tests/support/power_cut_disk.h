// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A disk that loses its power, as SQLite's own crash tests model one: what a
// program wrote reaches the platter only when it is synced. Every fsync and
// fdatasync of the process goes through here; one on a file under the
// watched folder makes that file's content as it stands durable, one on the
// folder itself makes the folder's entries (files made or deleted) durable.
//
// At the chosen sync, before it happens, the power goes: every file under the
// folder is put back to its last durable content (a file whose name was
// never made durable disappears, one whose deletion was never made durable
// comes back), optionally with the first half of the last write on top (a
// torn write), and the process ends at once with `cut_status`. A test runs
// the program in a forked child, installs the disk there, and reads the files
// afterwards as the next start would.
//
// The program under test syncs with the C library's fsync and fdatasync (the
// engine's unix layer does too); this header defines both for the whole test
// executable, so include it in one test program only, and in one file.

#include "vfs_layer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <map>
#include <set>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace power_cut {

// The exit status of a child whose power was cut.
constexpr int cut_status = 77;

struct Disk {
    std::string folder;  // without a trailing slash
    int countdown = 0;   // the power goes before this sync (1 = the first)
    int syncs = 0;       // syncs seen so far
    bool torn = false;
    std::map<std::string, QByteArray> durable_content;
    std::set<std::string> durable_names;
    struct Write {
        std::string file;
        sqlite3_int64 offset = 0;
        QByteArray bytes;
    } last_write;
};

inline Disk* disk = nullptr;

inline std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    const QDir dir(QString::fromStdString(folder));
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        names.insert(folder + "/" + name.toStdString());
    }
    return names;
}

inline QByteArray content_of(const std::string& file) {
    QFile in(QString::fromStdString(file));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

inline void put(const std::string& file, const QByteArray& bytes) {
    const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote =
            ::write(out, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (wrote <= 0) break;
        done += wrote;
    }
    ::close(out);
}

// The power goes: the folder as the disk holds it, then the end.
[[noreturn]] inline void cut() {
    std::set<std::string> every = names_in(disk->folder);
    every.insert(disk->durable_names.begin(), disk->durable_names.end());
    for (const std::string& file : every) {
        if (!disk->durable_names.count(file)) {
            ::unlink(file.c_str());
            continue;
        }
        QByteArray bytes = disk->durable_content[file];
        const Disk::Write& last = disk->last_write;
        if (disk->torn && last.file == file && !last.bytes.isEmpty()) {
            const QByteArray half = last.bytes.left(last.bytes.size() / 2);
            const qsizetype end = last.offset + half.size();
            if (bytes.size() < end) bytes.resize(end, '\0');
            bytes.replace(last.offset, half.size(), half);
        }
        put(file, bytes);
    }
    ::_exit(cut_status);
}

inline std::string path_of(int descriptor) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target - 1);
    return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string();
}

// Called for every sync of the process, before it happens.
inline void before_sync(int descriptor) {
    if (disk == nullptr) return;
    const std::string path = path_of(descriptor);
    const bool inside = path == disk->folder || path.rfind(disk->folder + "/", 0) == 0;
    if (!inside) return;
    if (++disk->syncs == disk->countdown) cut();
}

// Called after a sync succeeded.
inline void after_sync(int descriptor) {
    if (disk == nullptr) return;
    const std::string path = path_of(descriptor);
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0) return;
    if (S_ISDIR(status.st_mode)) {
        if (path == disk->folder) disk->durable_names = names_in(disk->folder);
    } else if (path.rfind(disk->folder + "/", 0) == 0) {
        disk->durable_content[path] = content_of(path);
    }
}

// The last write, for a torn one.
inline void note_write(const char* file, const void* data, int amount, sqlite3_int64 offset) {
    disk->last_write = {QFileInfo(QString::fromUtf8(file)).absoluteFilePath().toStdString(), offset,
                        QByteArray(static_cast<const char*>(data), amount)};
}

// From now on, the power goes before the `at`-th sync under `folder` (never,
// for 0; then cut() is the test's to call). Every file now in the folder is
// taken as durable. For a forked child only.
inline void install(const QString& folder, int at, bool torn) {
    disk = new Disk;
    disk->folder = QDir(folder).absolutePath().toStdString();
    disk->countdown = at;
    disk->torn = torn;
    disk->durable_names = names_in(disk->folder);
    for (const std::string& file : disk->durable_names) {
        disk->durable_content[file] = content_of(file);
    }
    vfs_layer::install({nullptr, note_write});
}

template <typename Function>
Function real_function(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace power_cut

extern "C" int fsync(int descriptor) {
    static const auto real_fsync = power_cut::real_function<int (*)(int)>("fsync");
    power_cut::before_sync(descriptor);
    const int result = real_fsync(descriptor);
    if (result == 0) power_cut::after_sync(descriptor);
    return result;
}

extern "C" int fdatasync(int descriptor) {
    static const auto real_fdatasync = power_cut::real_function<int (*)(int)>("fdatasync");
    power_cut::before_sync(descriptor);
    const int result = real_fdatasync(descriptor);
    if (result == 0) power_cut::after_sync(descriptor);
    return result;
}
