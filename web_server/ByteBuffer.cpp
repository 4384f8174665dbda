#include "web_server/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace web {

namespace {
// Storage kept by an empty buffer; more than this is released when the buffer empties.
constexpr std::size_t KeptCapacity = 16 * 1024;

thread_local std::size_t releasedOnThisThread = 0;
}  // namespace

std::size_t ByteBuffer::takeReleasedOnThisThread()
{
    return std::exchange(releasedOnThisThread, 0);
}

void ByteBuffer::freeStorage()
{
    releasedOnThisThread += bytes_.capacity();
    std::vector<char>().swap(bytes_);
}

char* ByteBuffer::prepareWrite(std::size_t count)
{
    if (bytes_.size() - end_ < count) {
        const std::size_t used = end_ - begin_;
        if (begin_ > 0) {
            std::memmove(bytes_.data(), bytes_.data() + begin_, used);
            begin_ = 0;
            end_ = used;
        }
        if (bytes_.size() - end_ < count) {
            // The bytes move to a larger block; the old one is given back.
            std::vector<char> grown(std::max(bytes_.size() * 2, used + count));
            std::copy_n(bytes_.begin(), used, grown.begin());   // nothing from a buffer never written
            freeStorage();
            bytes_ = std::move(grown);
        }
    }
    return bytes_.data() + end_;
}

void ByteBuffer::append(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    std::memcpy(prepareWrite(std::size_t(bytes.size())), bytes.data(), std::size_t(bytes.size()));
    end_ += std::size_t(bytes.size());
}

void ByteBuffer::consume(std::size_t count)
{
    begin_ += count;
    if (begin_ >= end_)
        clear();
}

void ByteBuffer::clear()
{
    begin_ = end_ = 0;
    if (bytes_.size() > KeptCapacity)
        freeStorage();
}

void ByteBuffer::release()
{
    begin_ = end_ = 0;
    freeStorage();
}

}  // namespace web
