#pragma once
// A growable run of bytes that is filled at its end and consumed from its front, keeping its
// storage between uses so that a busy connection allocates nothing per request. Every block of
// storage it gives back, as it grows, empties or is released, is counted for its thread.

#include <QByteArrayView>
#include <cstddef>
#include <vector>

namespace web {

class ByteBuffer {
public:
    QByteArrayView view() const { return {bytes_.data() + begin_, qsizetype(end_ - begin_)}; }
    std::size_t size() const { return end_ - begin_; }
    bool empty() const { return begin_ == end_; }
    std::size_t capacity() const { return bytes_.size(); }

    void append(QByteArrayView bytes);

    void consume(std::size_t count);
    // Keeps the first `count` bytes only.
    void truncate(std::size_t count) { end_ = begin_ + count; }
    // Drops the contents; storage grown large by one big request or reply is given back.
    void clear();
    // Drops the contents and gives back all storage.
    void release();

    // Storage that the buffers of the calling thread gave back since its last call: memory the
    // C library holds free, which a trim may return to the system.
    static std::size_t takeReleasedOnThisThread();

private:
    // Room for at least `count` bytes at the end.
    char* prepareWrite(std::size_t count);
    // Gives all storage back, counting it.
    void freeStorage();

    std::vector<char> bytes_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace web
