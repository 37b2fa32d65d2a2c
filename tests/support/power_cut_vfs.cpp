/*
 * Implements the power-cut shim as a VFS registered as the process default, which places its own
 * File header in each sqlite3_file slot with the default VFS's file structure behind it, and
 * forwards every call to that real file. On followed files (main database, journal, WAL,
 * super-journal), writes and truncates go to the real file at once and are queued as pending
 * changes on a shared Inode. A sync folds those changes into the durable image, and a folder sync
 * copies the current path map over the durable one. survives() counts each write, truncate, sync
 * and delete and trips the cut at the armed count; after that, those calls, opens and reads of
 * followed files fail. reboot() then rebuilds each path from one of the two maps and writes back
 * the image afterCut chooses under the given Loss.
 */
#include "power_cut_vfs.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace
{

// The unit a disk writes at: a write the cut interrupts keeps some of its
// sectors and loses the others.
constexpr qint64 kSector = 512;

// Only these kinds are tracked. Delete-on-close, nameless and other files pass straight through
// with a null inode and count no events.
constexpr int kFollowedKinds =
    SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;
// A created main database counts as on disk only once one of these files, a delete with syncDir,
// or settle makes the folder durable.
constexpr int kFolderSyncedKinds = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;

// Grows with zero bytes, as a disk reads a hole, or shrinks. QByteArray::resize leaves new bytes
// unspecified, hence the memset: with old size 100 and size 612, bytes 100..611 become zero.
void resizeWithZeros(QByteArray& bytes, qint64 size)
{
    const qint64 old = bytes.size();
    bytes.resize(size);
    if (size > old)
        std::memset(bytes.data() + old, 0, size - old);
}

// A write landing past the end first extends the image with zeros, so 16 bytes at offset 4096 into
// an empty image leave 0..4095 zero and the size at 4112.
void place(QByteArray& bytes, qint64 offset, const char* data, qint64 size)
{
    if (bytes.size() < offset + size)
        resizeWithZeros(bytes, offset + size);
    std::memcpy(bytes.data() + offset, data, size);
}

} // namespace

// A file as SQLite holds it: the shim's part, then the default VFS's own
// file structure right behind it.
struct PowerCutVfs::File
{
    // The first member, so the sqlite3_file* SQLite hands back can be cast straight to File; its
    // pMethods points at the shim's table.
    sqlite3_file base;
    PowerCutVfs* owner = nullptr;
    // Null for a file that is not followed (a temporary file).
    std::shared_ptr<Inode> inode;
    // The default VFS syncs the folder after the first sync of a journal or
    // WAL it was asked to create.
    bool syncsFolder = false;

    // The default VFS's file lives right after File, rounded up to max_align_t so that its
    // structure is aligned. For example, a 40-byte File with 16-byte alignment gives (40+15)/16*16
    // = 48.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + realOffset()); }
    static constexpr std::size_t realOffset()
    {
        return (sizeof(File) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    }
};

// Wraps whatever VFS is the default at construction; the destructor makes it the default again.
PowerCutVfs::PowerCutVfs(SharedMemory sharedMemory)
    : m_base(sqlite3_vfs_find(nullptr))
{
    if (!m_base)
        throw std::runtime_error("no default SQLite VFS");
    // Version 2 reaches xCurrentTimeInt64 but not the system-call hooks of version 3.
    m_vfs.iVersion = 2;
    // SQLite allocates this many bytes per open file: the shim's aligned header plus the base
    // file's own size.
    m_vfs.szOsFile = static_cast<int>(File::realOffset()) + m_base->szOsFile;
    m_vfs.mxPathname = m_base->mxPathname;
    m_vfs.zName = "power-cut";
    m_vfs.pAppData = this;
    m_vfs.xOpen = open;
    m_vfs.xDelete = remove;
    m_vfs.xAccess = access;
    m_vfs.xFullPathname = fullPathname;
    m_vfs.xDlOpen = dlOpen;
    m_vfs.xDlError = dlError;
    m_vfs.xDlSym = dlSym;
    m_vfs.xDlClose = dlClose;
    m_vfs.xRandomness = randomness;
    m_vfs.xSleep = sleep;
    m_vfs.xCurrentTime = currentTime;
    m_vfs.xGetLastError = lastError;
    m_vfs.xCurrentTimeInt64 = currentTimeInt64;

    // A version-1 table has no shared-memory methods, so SQLite refuses WAL on files opened here.
    // Version 3 adds xShm*, xFetch and xUnfetch, all forwarded.
    m_methods.iVersion = sharedMemory == SharedMemory::Offered ? 3 : 1;
    m_methods.xClose = close;
    m_methods.xRead = read;
    m_methods.xWrite = write;
    m_methods.xTruncate = truncate;
    m_methods.xSync = sync;
    m_methods.xFileSize = fileSize;
    m_methods.xLock = lock;
    m_methods.xUnlock = unlock;
    m_methods.xCheckReservedLock = checkReservedLock;
    m_methods.xFileControl = fileControl;
    m_methods.xSectorSize = sectorSize;
    m_methods.xDeviceCharacteristics = deviceCharacteristics;
    if (sharedMemory == SharedMemory::Offered) {
        m_methods.xShmMap = shmMap;
        m_methods.xShmLock = shmLock;
        m_methods.xShmBarrier = shmBarrier;
        m_methods.xShmUnmap = shmUnmap;
        m_methods.xFetch = fetch;
        m_methods.xUnfetch = unfetch;
    }
    // Registered with makeDflt 1, so connections opened without a VFS name go through the shim.
    const int rc = sqlite3_vfs_register(&m_vfs, 1);
    if (rc != SQLITE_OK)
        throw std::runtime_error(std::string("cannot register the power-cut VFS: ") + sqlite3_errstr(rc));
}

PowerCutVfs::~PowerCutVfs()
{
    // Restores the base as the default. Every connection through the shim must be closed before
    // this runs, since m_vfs and m_methods go with the object.
    sqlite3_vfs_unregister(&m_vfs);
    sqlite3_vfs_register(m_base, 1);
}

void PowerCutVfs::armCut(qint64 n)
{
    // Restarts the count so that n is counted from this call. m_cut is not cleared here; only
    // reboot clears it.
    m_cutAt = n;
    m_events = 0;
}

void PowerCutVfs::settle()
{
    // Folds every current file's pending changes into its image and copies the path map, as if
    // every file and the folder had been synced.
    for (const std::shared_ptr<Inode>& inode : std::as_const(m_current))
        makeDurable(*inode);
    // The maps hold the same Inode objects, so one sync updates what both point to. They differ
    // only in which paths they list.
    m_durable = m_current;
}

void PowerCutVfs::reboot(std::mt19937_64& random, Loss loss)
{
    // Open handles would keep writing into inodes about to be replaced, so the reboot refuses.
    if (m_openFiles != 0)
        throw std::logic_error("reboot with " + std::to_string(m_openFiles) + " files still open");
    // Every path either map knows, including files created or removed since the last folder sync.
    QSet<QString> paths;
    for (auto it = m_current.cbegin(); it != m_current.cend(); ++it)
        paths.insert(it.key());
    for (auto it = m_durable.cbegin(); it != m_durable.cend(); ++it)
        paths.insert(it.key());
    // In a fixed order, so that a seed gives the same files every run.
    QList<QString> ordered(paths.cbegin(), paths.cend());
    std::sort(ordered.begin(), ordered.end());

    QHash<QString, std::shared_ptr<Inode>> restarted;
    std::bernoulli_distribution coin;
    for (const QString& path : std::as_const(ordered)) {
        // Starts from the folder as the disk holds it. Under None, or on a won coin toss under
        // Some, it takes the folder as it is now, so a file created or removed since the last
        // folder sync survives or vanishes.
        std::shared_ptr<Inode> found = m_durable.value(path);
        if (loss == Loss::None || (loss == Loss::Some && coin(random)))
            found = m_current.value(path);
        // No entry on the chosen side means the file does not exist after the restart, for example
        // a journal whose folder was never synced.
        if (!found) {
            if (QFileInfo::exists(path) && !QFile::remove(path))
                throw std::runtime_error("cannot remove " + path.toStdString());
            continue;
        }
        // A fresh inode whose image is the rebooted content with nothing pending, so what the
        // restart finds counts as durable.
        auto inode = std::make_shared<Inode>();
        inode->durable = afterCut(*found, random, loss);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(inode->durable) != inode->durable.size() || !file.flush())
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
        restarted.insert(path, inode);
    }
    // The -shm index lived in memory. QFile::remove simply fails where there is no such file.
    for (const QString& database : std::as_const(m_databases))
        QFile::remove(database + QStringLiteral("-shm"));
    // Both maps share the new inodes, and the cut and its count are disarmed.
    m_current = restarted;
    m_durable = restarted;
    m_cut = false;
    m_cutAt = 0;
    m_events = 0;
}

QByteArray PowerCutVfs::afterCut(const Inode& inode, std::mt19937_64& random, Loss loss) const
{
    // Starts from the durable image. All keeps it as it is; None replays every pending change in
    // order.
    QByteArray bytes = inode.durable;
    if (loss == Loss::All)
        return bytes;
    if (loss == Loss::None) {
        for (const Change& change : inode.pending)
            apply(bytes, change);
        return bytes;
    }
    // Under Some, each pending change rolls 0..9: 0-3 is lost, 4-7 is written whole, 8-9 is torn.
    // A truncate is never torn, only lost or applied. Changes apply in order, so a kept later
    // write still covers a lost earlier one.
    std::uniform_int_distribution<int> fate(0, 9);
    std::bernoulli_distribution coin;
    for (const Change& change : inode.pending) {
        const int roll = fate(random);
        if (roll < 4)
            continue; // never reached the disk
        if (change.truncate || roll < 8) {
            apply(bytes, change);
            continue;
        }
        // Torn: some of its sectors reached the disk.
        const qint64 end = change.offset + change.bytes.size();
        for (qint64 from = change.offset; from < end;) {
            const qint64 to = std::min(end, (from / kSector + 1) * kSector);
            if (coin(random))
                place(bytes, from, change.bytes.constData() + (from - change.offset), to - from);
            from = to;
        }
    }
    return bytes;
}

// pAppData was set to this object in the constructor.
PowerCutVfs& PowerCutVfs::of(sqlite3_vfs* vfs)
{
    return *static_cast<PowerCutVfs*>(vfs->pAppData);
}

// A truncate sets the image to the recorded size, shrinking it or growing it with zeros.
void PowerCutVfs::apply(QByteArray& bytes, const Change& change)
{
    if (change.truncate)
        resizeWithZeros(bytes, change.offset);
    else
        place(bytes, change.offset, change.bytes.constData(), change.bytes.size());
}

// Replays in order, so later writes overwrite earlier ones where they overlap.
void PowerCutVfs::makeDurable(Inode& inode)
{
    for (const Change& change : inode.pending)
        apply(inode.durable, change);
    inode.pending.clear();
}

// Every counted call passes here once. With m_cutAt 17, the 17th call sets m_cut and fails, and
// later calls fail without counting. With m_cutAt 0 there is never a cut.
bool PowerCutVfs::survives()
{
    if (m_cut)
        return false;
    ++m_events;
    if (m_cutAt > 0 && m_events >= m_cutAt)
        m_cut = true;
    return !m_cut;
}

// Paths created or removed since the last folder sync now count as on disk. The inodes are shared,
// so file contents stay governed by their own syncs.
void PowerCutVfs::syncFolder()
{
    m_durable = m_current;
}

// Keeps one Inode per path while the path stays in the current map, so every handle on the same
// file shares one pending list. A path removed earlier gets a new inode.
std::shared_ptr<PowerCutVfs::Inode> PowerCutVfs::inodeFor(const QString& path, bool existed)
{
    if (const std::shared_ptr<Inode> known = m_current.value(path))
        return known;
    auto inode = std::make_shared<Inode>();
    m_current.insert(path, inode);
    // A file that was there before the shim saw it has long been on disk.
    if (existed)
        m_durable.insert(path, inode);
    return inode;
}

int PowerCutVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    PowerCutVfs& self = of(vfs);
    const bool followed = name && !(flags & SQLITE_OPEN_DELETEONCLOSE) && (flags & kFollowedKinds);
    // Cleared first so that SQLite never calls xClose on a slot whose open failed.
    file->pMethods = nullptr;
    // After the cut, a followed file cannot be opened, as on a machine that is gone. An untracked
    // file still can be.
    if (followed && self.m_cut)
        return SQLITE_CANTOPEN;
    const QString path = followed ? QString::fromUtf8(name) : QString();
    // Checked before the base opens, and perhaps creates, the file, so a file SQLite has just
    // created is not taken as old.
    const bool existed = followed && (self.m_current.contains(path) || QFileInfo::exists(path));

    // Placement new builds the header in SQLite's buffer. close and the failure path run its
    // destructor, which releases the inode pointer.
    auto* shim = new (file) File;
    shim->owner = &self;
    sqlite3_file* real = shim->real();
    real->pMethods = nullptr;
    const int rc = self.m_base->xOpen(self.m_base, name, real, flags, outFlags);
    // The base may have set pMethods even on failure; if so, it is closed here. The shim's
    // pMethods stays null and m_openFiles is not counted.
    if (rc != SQLITE_OK) {
        if (real->pMethods)
            real->pMethods->xClose(real);
        shim->~File();
        file->pMethods = nullptr;
        return rc;
    }
    if (followed) {
        const bool known = self.m_current.contains(path);
        shim->inode = self.inodeFor(path, existed);
        // On first sight of a file already on disk, its bytes are read in as the durable image, so
        // a reboot restores them without a sync. A failed read leaves the image empty.
        if (!known && existed) {
            // Adopted from before the shim: what the file holds is on disk.
            sqlite3_int64 size = 0;
            if (real->pMethods->xFileSize(real, &size) == SQLITE_OK && size > 0) {
                shim->inode->durable.resize(size);
                if (real->pMethods->xRead(real, shim->inode->durable.data(), static_cast<int>(size), 0) != SQLITE_OK)
                    shim->inode->durable.clear();
            }
        }
        // Only a journal, WAL or super-journal opened to create syncs the folder, and only on that
        // handle's first sync.
        shim->syncsFolder = (flags & SQLITE_OPEN_CREATE) && (flags & kFolderSyncedKinds);
        if (flags & SQLITE_OPEN_MAIN_DB)
            self.m_databases.insert(path);
    }
    // Set only on success, so each counted open is matched by the shim's close.
    file->pMethods = &self.m_methods;
    ++self.m_openFiles;
    return SQLITE_OK;
}

int PowerCutVfs::remove(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    PowerCutVfs& self = of(vfs);
    // A delete counts as an event. After the cut it fails and the file stays.
    if (!self.survives())
        return SQLITE_IOERR_DELETE;
    // Passes 0 for syncDir: the folder sync is recorded, not done.
    const int rc = self.m_base->xDelete(self.m_base, name, 0);
    if (rc != SQLITE_OK)
        return rc;
    // The file is gone from the folder now but stays in m_durable, so a reboot can restore it
    // until the folder is synced.
    self.m_current.remove(QString::fromUtf8(name));
    if (syncDir)
        self.syncFolder();
    return SQLITE_OK;
}

int PowerCutVfs::access(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    sqlite3_vfs* base = of(vfs).m_base;
    return base->xAccess(base, name, flags, result);
}

int PowerCutVfs::fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    sqlite3_vfs* base = of(vfs).m_base;
    return base->xFullPathname(base, name, size, out);
}

void* PowerCutVfs::dlOpen(sqlite3_vfs* vfs, const char* name)
{
    sqlite3_vfs* base = of(vfs).m_base;
    return base->xDlOpen(base, name);
}

void PowerCutVfs::dlError(sqlite3_vfs* vfs, int size, char* out)
{
    sqlite3_vfs* base = of(vfs).m_base;
    base->xDlError(base, size, out);
}

void (*PowerCutVfs::dlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    sqlite3_vfs* base = of(vfs).m_base;
    return base->xDlSym(base, handle, symbol);
}

void PowerCutVfs::dlClose(sqlite3_vfs* vfs, void* handle)
{
    sqlite3_vfs* base = of(vfs).m_base;
    base->xDlClose(base, handle);
}

int PowerCutVfs::randomness(sqlite3_vfs* vfs, int size, char* out)
{
    sqlite3_vfs* base = of(vfs).m_base;
    return base->xRandomness(base, size, out);
}

int PowerCutVfs::sleep(sqlite3_vfs* vfs, int microseconds)
{
    sqlite3_vfs* base = of(vfs).m_base;
    return base->xSleep(base, microseconds);
}

int PowerCutVfs::currentTime(sqlite3_vfs* vfs, double* now)
{
    sqlite3_vfs* base = of(vfs).m_base;
    return base->xCurrentTime(base, now);
}

int PowerCutVfs::lastError(sqlite3_vfs* vfs, int size, char* out)
{
    sqlite3_vfs* base = of(vfs).m_base;
    // A null base method reports 0.
    return base->xGetLastError ? base->xGetLastError(base, size, out) : 0;
}

int PowerCutVfs::currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    sqlite3_vfs* base = of(vfs).m_base;
    // Otherwise falls back on the Julian-day double: days times 86,400,000 gives milliseconds, the
    // unit xCurrentTimeInt64 reports.
    if (base->iVersion >= 2 && base->xCurrentTimeInt64)
        return base->xCurrentTimeInt64(base, now);
    double days = 0;
    const int rc = base->xCurrentTime(base, &days);
    *now = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

int PowerCutVfs::close(sqlite3_file* file)
{
    auto* shim = reinterpret_cast<File*>(file);
    sqlite3_file* real = shim->real();
    const int rc = real->pMethods->xClose(real);
    // Counted down and the header destroyed even when the real close fails.
    --shim->owner->m_openFiles;
    shim->~File();
    return rc;
}

int PowerCutVfs::read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    auto* shim = reinterpret_cast<File*>(file);
    // Only followed files fail after the cut; untracked files keep working.
    if (shim->inode && shim->owner->m_cut)
        return SQLITE_IOERR_READ;
    sqlite3_file* real = shim->real();
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int PowerCutVfs::write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    auto* shim = reinterpret_cast<File*>(file);
    sqlite3_file* real = shim->real();
    // Untracked files write straight through and count no event.
    if (!shim->inode)
        return real->pMethods->xWrite(real, buffer, amount, offset);
    if (!shim->owner->survives())
        return SQLITE_IOERR_WRITE;
    // Recorded only when the real write succeeded, so the pending list matches what the real file
    // now holds.
    const int rc = real->pMethods->xWrite(real, buffer, amount, offset);
    if (rc == SQLITE_OK)
        shim->inode->pending.push_back({false, offset, QByteArray(static_cast<const char*>(buffer), amount)});
    return rc;
}

int PowerCutVfs::truncate(sqlite3_file* file, sqlite3_int64 size)
{
    auto* shim = reinterpret_cast<File*>(file);
    sqlite3_file* real = shim->real();
    if (!shim->inode)
        return real->pMethods->xTruncate(real, size);
    if (!shim->owner->survives())
        return SQLITE_IOERR_TRUNCATE;
    const int rc = real->pMethods->xTruncate(real, size);
    if (rc == SQLITE_OK)
        shim->inode->pending.push_back({true, size, {}});
    return rc;
}

int PowerCutVfs::sync(sqlite3_file* file, int flags)
{
    auto* shim = reinterpret_cast<File*>(file);
    sqlite3_file* real = shim->real();
    if (!shim->inode)
        return real->pMethods->xSync(real, flags);
    // The real sync is never called; the record alone decides what survives.
    if (!shim->owner->survives())
        return SQLITE_IOERR_FSYNC;
    makeDurable(*shim->inode);
    if (shim->syncsFolder) {
        shim->syncsFolder = false;
        shim->owner->syncFolder();
    }
    return SQLITE_OK;
}

// Size, lock and control calls go to the real file even after the cut, and count no event.
int PowerCutVfs::fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xFileSize(real, size);
}

int PowerCutVfs::lock(sqlite3_file* file, int level)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xLock(real, level);
}

int PowerCutVfs::unlock(sqlite3_file* file, int level)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xUnlock(real, level);
}

int PowerCutVfs::checkReservedLock(sqlite3_file* file, int* result)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xCheckReservedLock(real, result);
}

int PowerCutVfs::fileControl(sqlite3_file* file, int op, void* arg)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xFileControl(real, op, arg);
}

int PowerCutVfs::sectorSize(sqlite3_file* file)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xSectorSize(real);
}

int PowerCutVfs::deviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xDeviceCharacteristics(real);
}

// The shared-memory and memory-map calls exist only in the version-3 table and pass straight
// through. The -shm file is never opened through the shim's open, so reboot simply removes it.
int PowerCutVfs::shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xShmMap(real, region, size, extend, out);
}

int PowerCutVfs::shmLock(sqlite3_file* file, int offset, int n, int flags)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void PowerCutVfs::shmBarrier(sqlite3_file* file)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    real->pMethods->xShmBarrier(real);
}

int PowerCutVfs::shmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

int PowerCutVfs::fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xFetch(real, offset, amount, out);
}

int PowerCutVfs::unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    sqlite3_file* real = reinterpret_cast<File*>(file)->real();
    return real->pMethods->xUnfetch(real, offset, page);
}
