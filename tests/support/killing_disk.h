// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A disk under a program that dies: the process kills itself (SIGKILL) at
// the n-th change it asks of the disk (a write, a sync, a truncation or a
// deletion of a file), so a test can stop a store at every moment of it.
// Install it in a forked child only.

#include <csignal>

#include <sqlite3.h>

namespace killing_disk {

inline int countdown = 0;
inline sqlite3_vfs* real = nullptr;
inline sqlite3_vfs shim;

inline void change() {
    if (countdown > 0 && --countdown == 0) std::raise(SIGKILL);
}

inline sqlite3_file* inner(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(sqlite3_file));
}

inline int close(sqlite3_file* f) {
    return inner(f)->pMethods->xClose(inner(f));
}
inline int read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return inner(f)->pMethods->xRead(inner(f), data, amount, offset);
}
inline int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    change();
    return inner(f)->pMethods->xWrite(inner(f), data, amount, offset);
}
inline int truncate(sqlite3_file* f, sqlite3_int64 size) {
    change();
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
inline int sync(sqlite3_file* f, int flags) {
    change();
    return inner(f)->pMethods->xSync(inner(f), flags);
}
inline int file_size(sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
inline int lock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xLock(inner(f), level);
}
inline int unlock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
inline int check_reserved(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
inline int file_control(sqlite3_file* f, int op, void* arg) {
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
inline int sector_size(sqlite3_file* f) {
    return inner(f)->pMethods->xSectorSize(inner(f));
}
inline int characteristics(sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}

// Write-ahead logging needs the shared-memory methods, passed through.
inline int shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
inline int shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
inline void shm_barrier(sqlite3_file* f) {
    inner(f)->pMethods->xShmBarrier(inner(f));
}
inline int shm_unmap(sqlite3_file* f, int remove) {
    if (remove != 0) change();
    return inner(f)->pMethods->xShmUnmap(inner(f), remove);
}

inline const sqlite3_io_methods io{2,
                                   close,
                                   read,
                                   write,
                                   truncate,
                                   sync,
                                   file_size,
                                   lock,
                                   unlock,
                                   check_reserved,
                                   file_control,
                                   sector_size,
                                   characteristics,
                                   shm_map,
                                   shm_lock,
                                   shm_barrier,
                                   shm_unmap,
                                   nullptr,
                                   nullptr};

inline int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
    const int result = real->xOpen(real, name, inner(file), flags, out);
    file->pMethods = inner(file)->pMethods != nullptr ? &io : nullptr;
    return result;
}
inline int remove(sqlite3_vfs*, const char* name, int sync_folder) {
    change();
    return real->xDelete(real, name, sync_folder);
}

// Every connection opened from now on dies at the `changes`-th change.
inline void install(int changes) {
    countdown = changes;
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.zName = "killing_disk";
    shim.szOsFile = static_cast<int>(sizeof(sqlite3_file)) + real->szOsFile;
    shim.xOpen = open;
    shim.xDelete = remove;
    sqlite3_vfs_register(&shim, 1);
}

}  // namespace killing_disk
