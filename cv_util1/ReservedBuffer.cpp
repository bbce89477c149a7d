#include "cv_util1/ReservedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

namespace cvutil {

namespace {

size_t PageSize()
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

size_t RoundUpToPage(size_t bytes)
{
    const size_t page = PageSize();
    return (bytes + page - 1) / page * page;
}

}  // namespace

std::shared_ptr<ReservedBuffer> ReservedBuffer::Create(size_t bytes)
{
    if (bytes > kMaxBytes)
        return nullptr;
    // Reserved without access, so only the committed part counts against the machine's memory.
    const size_t reserved = RoundUpToPage(kMaxBytes);
    void* base = mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    std::shared_ptr<ReservedBuffer> buffer(new ReservedBuffer(static_cast<uint8_t*>(base), reserved));
    if (!buffer->Grow(bytes))
        return nullptr;
    return buffer;
}

ReservedBuffer::ReservedBuffer(uint8_t* base, size_t reserved) : m_base(base), m_reserved(reserved)
{
}

ReservedBuffer::~ReservedBuffer()
{
    munmap(m_base, m_reserved);
}

bool ReservedBuffer::Grow(size_t bytes)
{
    if (bytes > kMaxBytes)
        return false;
    const size_t wanted = RoundUpToPage(bytes == 0 ? 1 : bytes);
    if (wanted <= m_committed)
        return true;
    // Fresh anonymous pages read zero; committed pages are never given back, so the added part
    // is always untouched.
    if (mprotect(m_base + m_committed, wanted - m_committed, PROT_READ | PROT_WRITE) != 0)
        return false;
    m_committed = wanted;
    return true;
}

}  // namespace cvutil
