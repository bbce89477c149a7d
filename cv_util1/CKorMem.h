#pragma once
// A growable store of fixed-size records, each behind a two-byte mark that tells whether it was
// written. Record i sits at byte (record size + 2) * i of one buffer: the mark, then the record.
// The buffer grows in place, so a record pointer stays valid for the life of the store; copies
// share the buffer, and the last one to let go frees it.
#include <memory>

#include "cv_util1/CvUtil1Api.h"

namespace cvutil {
class ReservedBuffer;
}

class CV_UTIL1_API CKorMem {
public:
    CKorMem();
    CKorMem(const CKorMem&) = default;
    ~CKorMem();
    CKorMem& operator=(const CKorMem& other);

    // A cleared store of count records of recordSize bytes (an earlier store is let go first).
    // 0 for a negative size or count, for a buffer of 0 bytes or less or beyond 2 GB, or when
    // the memory cannot be had.
    int bInitInstance(int recordSize, int count);
    // Lets the store go; always 1.
    int bExitInstance();
    // Record i, growing the store when i lies beyond it; null before bInitInstance, for a
    // negative index or when the store cannot grow.
    void* pGetRecPtr(int i);
    // Marks record i as written; 0 when there is no record i.
    int bMarkWritten(int i);
    // Record i when it was marked written, else null.
    void* pGetRecord(int i);

private:
    int m_iHighestIndex = -1;
    void* m_pLastRecord = nullptr;
    int m_iLastIndex = -1;
    int m_iBlockCount = 0;
    std::shared_ptr<cvutil::ReservedBuffer> m_pBuffer;
    int m_iCapacity = 0;
    int m_iRecordSize = 0;
    int m_bInitialised = 0;
};
