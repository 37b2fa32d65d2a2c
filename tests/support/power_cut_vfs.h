#pragma once
// A power cut for tests: a SQLite VFS over the default one that keeps, beside
// the real files, what a disk would still hold if the machine lost power now.
//
//   PowerCutVfs vfs;                 // the process's default VFS from now on
//   ... create the shop's file ...
//   vfs.settle();                    // what is on disk now is on the platter
//   vfs.armCut(17);                  // the 17th write, truncate, sync or delete
//                                    // from now on never happens, nor anything after it
//   ... operations until one fails ...
//   ... close every connection ...
//   vfs.reboot(random);              // the files as they are after the restart
//
// Every write and truncate reaches the real file at once (the operating
// system's cache, which the connection reads back) and is recorded as
// pending. A sync makes a file's pending changes durable. A file created or
// removed stays so only once its folder is synced: the default VFS syncs the
// folder after the first sync of a journal or WAL it opened to create, and
// when asked to on a delete. After the cut every call fails as on a machine
// that is gone. The reboot writes each file back as the disk holds it (its
// durable image and, as the chosen Loss has it, the pending writes) and
// removes the shared-memory index (-shm), which lived in memory.
//
// Syncs are recorded, not passed on: the record decides what survives, and
// the tests need not wait for the real disk.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <sqlite3.h>

#include <memory>
#include <random>
#include <vector>

class PowerCutVfs
{
public:
    enum class SharedMemory
    {
        Offered, // as the default VFS: WAL can be used
        Refused, // no shared-memory methods: SQLite refuses WAL on such a file system
    };

    // What reached the disk of the writes and folder changes no sync made
    // durable.
    enum class Loss
    {
        All, // none of them
        Some, // each write is lost, kept or torn at sector bounds, and each
            // created or removed file kept as it was or as it is, at random
        None, // all of them, as if the system had written its cache out
    };

    explicit PowerCutVfs(SharedMemory sharedMemory = SharedMemory::Offered);
    ~PowerCutVfs();
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

    // From now on the `n`-th write, truncate, sync or delete (counting from 1)
    // fails, and with it every later call on the files. 0 disarms.
    void armCut(qint64 n);
    // True once the armed cut came.
    bool hasCut() const { return m_cut; }
    // Writes, truncates, syncs and deletes since the last armCut.
    qint64 events() const { return m_events; }
    // The files' present contents and folder entries count as durable.
    void settle();
    // With every connection closed: the files as a restart finds them, and a
    // new life for the shim (no cut armed, everything on disk durable).
    void reboot(std::mt19937_64& random, Loss loss);

private:
    struct Change
    {
        bool truncate = false;
        qint64 offset = 0; // the new size for a truncate
        QByteArray bytes;
    };
    struct Inode
    {
        QByteArray durable;
        std::vector<Change> pending;
    };
    struct File;

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir);
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* result);
    static int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out);
    static void* dlOpen(sqlite3_vfs* vfs, const char* name);
    static void dlError(sqlite3_vfs* vfs, int size, char* out);
    static void (*dlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void);
    static void dlClose(sqlite3_vfs* vfs, void* handle);
    static int randomness(sqlite3_vfs* vfs, int size, char* out);
    static int sleep(sqlite3_vfs* vfs, int microseconds);
    static int currentTime(sqlite3_vfs* vfs, double* now);
    static int lastError(sqlite3_vfs* vfs, int size, char* out);
    static int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now);

    static int close(sqlite3_file* file);
    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset);
    static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset);
    static int truncate(sqlite3_file* file, sqlite3_int64 size);
    static int sync(sqlite3_file* file, int flags);
    static int fileSize(sqlite3_file* file, sqlite3_int64* size);
    static int lock(sqlite3_file* file, int level);
    static int unlock(sqlite3_file* file, int level);
    static int checkReservedLock(sqlite3_file* file, int* result);
    static int fileControl(sqlite3_file* file, int op, void* arg);
    static int sectorSize(sqlite3_file* file);
    static int deviceCharacteristics(sqlite3_file* file);
    static int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out);
    static int shmLock(sqlite3_file* file, int offset, int n, int flags);
    static void shmBarrier(sqlite3_file* file);
    static int shmUnmap(sqlite3_file* file, int deleteFlag);
    static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out);
    static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page);

    static PowerCutVfs& of(sqlite3_vfs* vfs);
    static void apply(QByteArray& bytes, const Change& change);
    // The pending changes become the durable image.
    static void makeDurable(Inode& inode);
    // Counts one event; false when the cut has come (now or before).
    bool survives();
    // The folder's entries as they are now become durable.
    void syncFolder();
    std::shared_ptr<Inode> inodeFor(const QString& path, bool existed);
    QByteArray afterCut(const Inode& inode, std::mt19937_64& random, Loss loss) const;

    sqlite3_vfs m_vfs{};
    sqlite3_vfs* m_base = nullptr;
    sqlite3_io_methods m_methods{};
    bool m_cut = false;
    qint64 m_cutAt = 0;
    qint64 m_events = 0;
    int m_openFiles = 0;
    // Path -> the file the folder holds now, and as the disk holds it.
    QHash<QString, std::shared_ptr<Inode>> m_current;
    QHash<QString, std::shared_ptr<Inode>> m_durable;
    // Main database files seen, whose -shm a restart clears.
    QSet<QString> m_databases;
};
