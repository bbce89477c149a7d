#pragma once
// A growable array of fixed-size records in one heap block, handed out as raw pointers: the
// marks list keeps its 80-byte mark records in one, its symbols in another. The block grows in
// whole steps and always has room for one record past its capacity. Records are raw bytes,
// neither constructed nor cleared; pointers handed out become invalid when the block grows.
// One thread at a time.
#include <cstddef>

class CMemStruct {
public:
    CMemStruct() = default;
    CMemStruct(int recordSize, int step);
    CMemStruct(const CMemStruct&) = delete;
    CMemStruct& operator=(const CMemStruct&) = delete;
    virtual ~CMemStruct();

    // Sets the record size and growth step (both at least 1) and makes record 0 available;
    // returns it, or nullptr when the sizes are not usable or the block cannot be had. A
    // block of an earlier Init is freed.
    void* Init(int recordSize, int step);
    // Record i, growing the block when i lies past the capacity; nullptr for a negative index
    // and for ever after a growth failed.
    void* At(int i);
    // Makes record i available as At does and returns the start of the block.
    void* GetBuffer(int i);
    // Reallocates the block to n + 1 records, keeping the records it holds. On failure the
    // block is freed and the array stays failed.
    void Grow(int n);

    int GetCapacity() const { return m_capacity; }
    bool HasFailed() const { return m_failed != 0; }

private:
    int m_failed = 0;
    unsigned char* m_current = nullptr;
    unsigned char* m_block = nullptr;
    int m_step = 0;
    int m_capacity = 0;
    int m_currentIndex = 0;
    int m_recordSize = 0;
};
