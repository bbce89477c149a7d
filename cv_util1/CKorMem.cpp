#include "cv_util1/CKorMem.h"

#include <cstdint>

#include "cv_util1/ReservedBuffer.h"

namespace {

constexpr int kMarkBytes = 2;
constexpr int kSlack = 100;
// 0x6320 as it lies in memory.
constexpr uint8_t kWrittenMark[kMarkBytes] = {0x20, 0x63};

// Bytes of a buffer of `capacity` records, or -1 when that is 0 or less or beyond 32 bits.
int64_t BufferBytes(int recordSize, int64_t capacity)
{
    const int64_t bytes = (static_cast<int64_t>(recordSize) + kMarkBytes) * capacity + kSlack;
    if (bytes <= 0 || bytes > static_cast<int64_t>(cvutil::ReservedBuffer::kMaxBytes))
        return -1;
    return bytes;
}

}  // namespace

CKorMem::CKorMem() = default;

CKorMem::~CKorMem()
{
    bExitInstance();
}

CKorMem& CKorMem::operator=(const CKorMem& other) = default;

int CKorMem::bInitInstance(int recordSize, int count)
{
    if (m_bInitialised)
        bExitInstance();
    if (recordSize < 0 || count < 0)
        return 0;
    const int64_t bytes = BufferBytes(recordSize, count);
    if (bytes < 0)
        return 0;
    std::shared_ptr<cvutil::ReservedBuffer> buffer = cvutil::ReservedBuffer::Create(static_cast<size_t>(bytes));
    if (!buffer)
        return 0;
    m_pBuffer = std::move(buffer);
    m_iRecordSize = recordSize;
    m_iCapacity = count;
    m_iBlockCount = count;
    m_bInitialised = 1;
    return 1;
}

int CKorMem::bExitInstance()
{
    m_pBuffer.reset();
    m_bInitialised = 0;
    m_pLastRecord = nullptr;
    m_iLastIndex = -1;
    m_iHighestIndex = -1;
    return 1;
}

void* CKorMem::pGetRecPtr(int i)
{
    if (!m_bInitialised || i < 0)
        return nullptr;
    if (i != m_iLastIndex) {
        if (i >= m_iCapacity) {
            // Grows by whole blocks of the count given at set-up, at least one record a step,
            // until the index fits.
            const int64_t step = m_iBlockCount > 0 ? m_iBlockCount : 1;
            const int64_t capacity = m_iCapacity + step * ((static_cast<int64_t>(i) - m_iCapacity) / step + 1);
            int64_t bytes = BufferBytes(m_iRecordSize, capacity);
            int64_t grown = capacity;
            if (bytes < 0) {
                // The last block would pass the largest buffer: take just what the index needs.
                grown = static_cast<int64_t>(i) + 1;
                bytes = BufferBytes(m_iRecordSize, grown);
            }
            if (bytes < 0 || !m_pBuffer->Grow(static_cast<size_t>(bytes)))
                return nullptr;
            m_iCapacity = static_cast<int>(grown);
        }
        m_iLastIndex = i;
        m_pLastRecord = m_pBuffer->Data() + (static_cast<int64_t>(m_iRecordSize) + kMarkBytes) * i + kMarkBytes;
    }
    if (i > m_iHighestIndex)
        m_iHighestIndex = i;
    return m_pLastRecord;
}

int CKorMem::bMarkWritten(int i)
{
    uint8_t* record = static_cast<uint8_t*>(pGetRecPtr(i));
    if (!record)
        return 0;
    record[-2] = kWrittenMark[0];
    record[-1] = kWrittenMark[1];
    return 1;
}

void* CKorMem::pGetRecord(int i)
{
    uint8_t* record = static_cast<uint8_t*>(pGetRecPtr(i));
    if (!record || record[-2] != kWrittenMark[0] || record[-1] != kWrittenMark[1])
        return nullptr;
    return record;
}
