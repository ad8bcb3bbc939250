/*
 * Hands out large uninitialised pictures whose pixels live in pooled malloc buffers. image asks
 * takeUnused for a spare buffer that fits, falls back to allocate, and wraps the memory in a
 * QImage whose cleanup function, giveBack, returns the buffer to the shared pool. The pool is
 * guarded by one mutex, keeps buffers oldest first, and frees the oldest once their total passes
 * keptBytes.
 */
#include "nodes/image/QJPixelBuffers.h"

#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>

namespace {

struct Buffer
{
    void *data = nullptr;
    size_t capacity = 0;
};

struct Pool
{
    std::mutex lock;
    std::deque<Buffer> unused; // oldest first
    size_t unusedBytes = 0;
};

Pool &pool()
{
    // Never destroyed: a picture may give its buffer back after static
    // destruction has begun.
    static Pool *shared = new Pool;
    return *shared;
}

// The smallest unused buffer that holds `bytes` without wasting more than
// half of itself, or none.
Buffer takeUnused(size_t bytes)
{
    Pool &p = pool();
    std::lock_guard guard(p.lock);
    auto best = p.unused.end();
    for (auto it = p.unused.begin(); it != p.unused.end(); ++it) {
        // A buffer must hold the request and be at most twice its size: for 3 MB, a 5 MB buffer
        // qualifies (half is 2 MB, integer-divided) and an 8 MB one does not.
        if (it->capacity >= bytes && it->capacity / 2 <= bytes && (best == p.unused.end() || it->capacity < best->capacity))
            best = it;
    }
    if (best == p.unused.end())
        return {};
    const Buffer found = *best;
    p.unused.erase(best);
    p.unusedBytes -= found.capacity;
    return found;
}

void giveBack(void *info)
{
    Buffer *buffer = static_cast<Buffer *>(info);
    Pool &p = pool();
    // Buffers evicted past the limit are gathered here and freed after the lock is released.
    std::deque<Buffer> released;
    {
        std::lock_guard guard(p.lock);
        p.unused.push_back(*buffer);
        p.unusedBytes += buffer->capacity;
        while (p.unusedBytes > size_t(QJPixelBuffers::keptBytes)) {
            released.push_back(p.unused.front());
            p.unusedBytes -= p.unused.front().capacity;
            p.unused.pop_front();
        }
    }
    // This record was allocated by image for this picture alone; the pool keeps its own copy.
    delete buffer;
    for (const Buffer &old : released)
        std::free(old.data);
}

Buffer allocate(size_t bytes)
{
    void *data = std::malloc(bytes);
    return {data, data ? bytes : 0};
}

} // namespace

QImage QJPixelBuffers::image(const QSize &size, QImage::Format format)
{
    if (size.isEmpty())
        return QImage();
    const qsizetype depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Qt's own row alignment: whole 32-bit words.
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    // Small pictures, and rows too long for QImage's int stride, use ordinary allocation.
    if (bytes < smallestKept || bytesPerLine > std::numeric_limits<int>::max())
        return QImage(size, format);
    Buffer buffer = takeUnused(size_t(bytes));
    if (!buffer.data)
        buffer = allocate(size_t(bytes));
    if (!buffer.data)
        return QImage();
    return QImage(static_cast<uchar *>(buffer.data), size.width(), size.height(), bytesPerLine, format, giveBack,
                  new Buffer(buffer));
}
