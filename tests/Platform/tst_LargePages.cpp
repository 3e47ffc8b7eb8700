#include "Utilities/Process/LargePages.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

namespace {

// The "VmFlags" of the mapping that holds address, from the kernel's account.
QByteArray mappingFlags(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto at = std::uintptr_t(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        const int colon = line.indexOf(':');
        if (dash > 0 && space > dash && (colon < 0 || colon > space)) {
            bool ok = false;
            const auto begin = std::uintptr_t(line.left(dash).toULongLong(&ok, 16));
            const auto end = std::uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(&ok, 16));
            inside = at >= begin && at < end;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line.mid(8).trimmed();
        }
    }
    return {};
}

// How many pages of [start, start + bytes) are in memory.
qsizetype residentPages(void *start, std::size_t bytes)
{
    const auto pageSize = std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + pageSize - 1) / pageSize);
    if (mincore(start, bytes, resident.data()) != 0)
        return -1;
    return std::count_if(resident.cbegin(), resident.cend(), [](unsigned char page) { return page & 1; });
}

bool hasLargePages()
{
#if defined(__GLIBC__) && defined(__linux__)
    return QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
#else
    return false;
#endif
}

} // namespace

class LargePagesTest : public QObject {
    Q_OBJECT
private slots:
    // The heap grows once by the pad, the new part is advised, and memory
    // from it (and buffers above the old mapping threshold) works as before.
    void heapGrowsAdvised()
    {
        if (!hasLargePages())
            QSKIP("no large pages here");
        // Leave the heap a free top of megabytes, as an early large buffer can
        // (freeing a mapped block raises the allocator's thresholds): it must
        // not stop the growth.
        void *volatile mapped = std::malloc(std::size_t(4) << 20);
        std::free(mapped);
        void *volatile fromHeap = std::malloc(std::size_t(3) << 20);
        std::free(fromHeap);
        char *const before = static_cast<char *>(sbrk(0));
        LargePages::useForHeap();
        char *const after = static_cast<char *>(sbrk(0));
        QVERIFY2(after - before >= 64 * 1024 * 1024, "the heap did not grow by the pad");
        const QList<QByteArray> flags = mappingFlags(after - 1).split(' ');
        QVERIFY(flags.contains("hg"));

        for (const std::size_t bytes : {std::size_t(100), std::size_t(1) << 20, std::size_t(40) << 20}) {
            auto *block = static_cast<unsigned char *>(std::malloc(bytes));
            QVERIFY(block);
            std::memset(block, 0xA5, bytes);
            QCOMPARE(block[bytes - 1], 0xA5);
            std::free(block);
        }
    }

    // Room made on the main thread is faulted in on another, and what it
    // already held stays as it was.
    void roomIsFaultedInBeside()
    {
        const auto pageSize = std::size_t(sysconf(_SC_PAGESIZE));
        constexpr std::size_t bytes = std::size_t(8) << 20;
        void *const mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapped != MAP_FAILED);
        auto *const room = static_cast<unsigned char *>(mapped);
        madvise(room, bytes, MADV_NOHUGEPAGE);
        if (madvise(room + bytes - pageSize, pageSize, MADV_POPULATE_WRITE) != 0)
            QSKIP("pages cannot be faulted in ahead here");
        std::memset(room, 0x5A, pageSize + 10);
        QCOMPARE(residentPages(room, bytes), 3);
        LargePages::populateBeside(room + 10, bytes - 10);
        QTRY_COMPARE(residentPages(room, bytes), qsizetype(bytes / pageSize));
        QCOMPARE(room[pageSize + 9], 0x5A);
        QCOMPARE(room[pageSize + 10], 0);
        QCOMPARE(room[bytes - 1], 0);
        munmap(mapped, bytes);
    }

    // The heap's next megabytes are faulted in beside the main thread before
    // it is handed them, and again further on once it has grown past them.
    void heapHeadroomIsFaultedInAhead()
    {
#ifdef __GLIBC__
        const auto pageSize = std::size_t(sysconf(_SC_PAGESIZE));
        constexpr std::size_t mib = std::size_t(1) << 20;
        constexpr std::size_t ahead = 16 * mib;
        constexpr std::size_t blockBytes = 8 * mib;
        // The heap's free top so far was written to by the tests above: a
        // block takes it, and the heap grows by its pad again, untouched.
        std::vector<void *> blocks{std::malloc(mallinfo2().keepcost - 64 * 1024)};
        LargePages::useForHeap();
        if (mallinfo2().keepcost < 3 * ahead)
            QSKIP("the heap did not grow here");
        // A block's middle: the allocator writes to its first and last bytes,
        // which on large pages brings in the 2 MiB around them.
        const auto resident = [&](void *block) {
            const std::uintptr_t middle = (std::uintptr_t(block) + 2 * mib + pageSize - 1) / pageSize * pageSize;
            return residentPages(reinterpret_cast<void *>(middle), 4 * mib - pageSize);
        };
        const auto wholeMiddle = qsizetype(4 * mib / pageSize) - 1;
        void *fresh = std::malloc(blockBytes);
        QCOMPARE(resident(fresh), 0);
        std::free(fresh);

        LargePages::keepHeapHeadroom(ahead);
        blocks.push_back(std::malloc(blockBytes));
        QTRY_COMPARE(resident(blocks.back()), wholeMiddle);
        // Grown past the room faulted in: the next is faulted in from there.
        blocks.push_back(std::malloc(blockBytes));
        blocks.push_back(std::malloc(blockBytes));
        LargePages::keepHeapHeadroom(ahead);
        blocks.push_back(std::malloc(blockBytes));
        QTRY_COMPARE(resident(blocks.back()), wholeMiddle);
        for (void *block : blocks)
            std::free(block);
#else
        QSKIP("glibc's heap only");
#endif
    }

    // Filled to its end, the heap grows ahead of the blocks to come, and
    // what it grew by is faulted in beside the main thread: filled past its
    // end, it would grow a step at a time, each page a fault on this thread.
    void heapGrowsAheadOfItsEnd()
    {
#ifdef __GLIBC__
        const auto pageSize = std::size_t(sysconf(_SC_PAGESIZE));
        constexpr std::size_t mib = std::size_t(1) << 20;
        constexpr std::size_t ahead = 16 * mib;
        LargePages::useForHeap();
        // Blocks take the heap's free top, and any freed room as large.
        std::vector<void *> blocks;
        for (int i = 0; i < 256 && mallinfo2().keepcost > mib; ++i)
            blocks.push_back(std::malloc(std::min(mallinfo2().keepcost - 64 * 1024, ahead)));
        if (mallinfo2().keepcost > mib)
            QSKIP("the heap's top could not be filled here");
        const auto end = std::uintptr_t(sbrk(0));
        LargePages::keepHeapHeadroom(ahead);
        QVERIFY2(std::uintptr_t(sbrk(0)) >= end + ahead - 2 * mib, "the heap did not grow ahead");
        const std::size_t blockBytes = ahead - 2 * mib;
        auto *const block = static_cast<char *>(std::malloc(blockBytes));
        blocks.push_back(block);
        QVERIFY(std::uintptr_t(block) + mib >= end);
        const auto first = (std::uintptr_t(block) + mib + pageSize - 1) / pageSize * pageSize;
        const std::size_t bytes = blockBytes - 2 * mib;
        QTRY_COMPARE(residentPages(reinterpret_cast<void *>(first), bytes), qsizetype(bytes / pageSize));
        for (void *held : blocks)
            std::free(held);
#else
        QSKIP("glibc's heap only");
#endif
    }
};

QTEST_GUILESS_MAIN(LargePagesTest)
#include "tst_LargePages.moc"
