#pragma once
// A growable run of bytes that is filled at its end and consumed from its front, keeping its
// storage between uses so that a busy connection allocates nothing per request.

#include <QByteArrayView>
#include <cstddef>
#include <vector>

namespace web {

class ByteBuffer {
public:
    QByteArrayView view() const { return {bytes_.data() + begin_, qsizetype(end_ - begin_)}; }
    std::size_t size() const { return end_ - begin_; }
    bool empty() const { return begin_ == end_; }

    // Room for at least `count` bytes at the end; commit() what was written there.
    char* prepareWrite(std::size_t count);
    void commit(std::size_t count) { end_ += count; }
    void append(QByteArrayView bytes);

    void consume(std::size_t count);
    // Drops the contents; storage grown large by one big request is given back.
    void clear();

private:
    std::vector<char> bytes_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace web
