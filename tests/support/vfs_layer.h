// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A layer over the engine's default files that passes every call through and
// tells a test's hooks first: about each change asked of the disk (a write, a
// truncation, a sync, a deletion) and about each write with its bytes. It
// becomes the default for every connection opened after install(); one layer
// a process, in a forked child.

#include <sqlite3.h>

namespace vfs_layer {

struct Hooks {
    // Before a write, truncation, sync or deletion.
    void (*before_change)() = nullptr;
    // Before a write, with its file's name as opened, its bytes and offset.
    void (*before_write)(const char* file, const void* data, int amount,
                         sqlite3_int64 offset) = nullptr;
};

inline Hooks hooks;
inline sqlite3_vfs* real = nullptr;
inline sqlite3_vfs layer;

// Each file of the layer: the default one follows its own header.
struct File {
    sqlite3_file base;
    const char* name;
};

inline sqlite3_file* inner(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(File));
}
inline void change() {
    if (hooks.before_change != nullptr) hooks.before_change();
}

inline int close(sqlite3_file* f) {
    return inner(f)->pMethods->xClose(inner(f));
}
inline int read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return inner(f)->pMethods->xRead(inner(f), data, amount, offset);
}
inline int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    change();
    if (hooks.before_write != nullptr) {
        hooks.before_write(reinterpret_cast<File*>(f)->name, data, amount, offset);
    }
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
// Write-ahead logging needs the shared-memory methods.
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
    // The engine keeps the name it passes for as long as the file is open.
    reinterpret_cast<File*>(file)->name = name != nullptr ? name : "";
    return result;
}
inline int remove(sqlite3_vfs*, const char* name, int sync_folder) {
    change();
    return real->xDelete(real, name, sync_folder);
}

inline void install(Hooks with) {
    hooks = with;
    real = sqlite3_vfs_find(nullptr);
    layer = *real;
    layer.zName = "test_vfs_layer";
    layer.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    layer.xOpen = open;
    layer.xDelete = remove;
    sqlite3_vfs_register(&layer, 1);
}

}  // namespace vfs_layer
