#include "foundation/CMemStruct.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

// Blocks larger than this count as a failed growth: the sizes are ints, and no list of the
// program comes near it.
constexpr int64_t kLargestBlock = INT_MAX;

}  // namespace

CMemStruct::CMemStruct(int recordSize, int step)
{
    Init(recordSize, step);
}

CMemStruct::~CMemStruct()
{
    std::free(m_block);
}

void* CMemStruct::Init(int recordSize, int step)
{
    std::free(m_block);
    m_block = nullptr;
    m_current = nullptr;
    m_capacity = 0;
    m_currentIndex = 0;
    m_failed = 0;
    if (recordSize < 1 || step < 1) {
        m_recordSize = 0;
        m_step = 0;
        return nullptr;
    }
    m_recordSize = recordSize;
    m_step = step;
    return At(0);
}

void* CMemStruct::At(int i)
{
    if (i < 0 || m_step < 1)
        return nullptr;
    if (m_failed)
        return nullptr;
    if (i >= m_capacity || !m_block) {
        const int64_t steps = static_cast<int64_t>(i) / m_step + 1;
        const int64_t records = steps * m_step;
        Grow(records > INT_MAX ? INT_MAX : static_cast<int>(records));
        if (m_failed)
            return nullptr;
    }
    if (i != m_currentIndex || !m_current) {
        m_current = m_block + static_cast<size_t>(i) * static_cast<size_t>(m_recordSize);
        m_currentIndex = i;
    }
    return m_current;
}

void* CMemStruct::GetBuffer(int i)
{
    At(i);
    return m_failed ? nullptr : m_block;
}

void CMemStruct::Grow(int n)
{
    if (m_recordSize < 1)
        return;
    const int64_t bytes = (static_cast<int64_t>(n) + 1) * m_recordSize;
    void* grown = n >= 0 && bytes <= kLargestBlock ? std::realloc(m_block, static_cast<size_t>(bytes)) : nullptr;
    if (!grown) {
        // The old block is freed, not dropped: the array is unusable from here on either way.
        std::free(m_block);
        m_block = nullptr;
        m_current = nullptr;
        m_capacity = 0;
        m_failed = 1;
        return;
    }
    m_block = static_cast<unsigned char*>(grown);
    m_capacity = n;
    m_current = m_block;
    m_currentIndex = 0;
}
