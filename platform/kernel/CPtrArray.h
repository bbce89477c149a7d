#pragma once
// The framework's array of pointers: it owns the slots, not what they point to. Every index is
// checked: one outside the array throws CInvalidArgException and changes nothing.
#include <string>
#include <vector>

#include "platform/kernel/CInvalidArgException.h"

class CPtrArray {
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }
    // New slots are null.
    void SetSize(int size, int growBy = -1)
    {
        (void)growBy;
        if (size < 0)
            AfxThrowInvalidArgException("CPtrArray::SetSize: negative size " + std::to_string(size));
        m_data.resize(static_cast<size_t>(size), nullptr);
    }
    void RemoveAll() { m_data.clear(); }
    void* GetAt(int i) const { return m_data[Check(i, "GetAt")]; }
    void SetAt(int i, void* p) { m_data[Check(i, "SetAt")] = p; }
    void*& ElementAt(int i) { return m_data[Check(i, "ElementAt")]; }
    void* operator[](int i) const { return GetAt(i); }
    void*& operator[](int i) { return ElementAt(i); }
    void SetAtGrow(int i, void* p)
    {
        if (i < 0)
            AfxThrowInvalidArgException("CPtrArray::SetAtGrow: negative index " + std::to_string(i));
        if (i >= GetSize())
            SetSize(i + 1);
        m_data[static_cast<size_t>(i)] = p;
    }
    int Add(void* p)
    {
        m_data.push_back(p);
        return GetUpperBound();
    }
    // At or past the end grows the array; a negative index or count throws.
    void InsertAt(int i, void* p, int count = 1)
    {
        if (i < 0 || count < 0)
            AfxThrowInvalidArgException("CPtrArray::InsertAt: index " + std::to_string(i) + ", count " +
                                        std::to_string(count));
        if (i > GetSize())
            SetSize(i);
        m_data.insert(m_data.begin() + i, static_cast<size_t>(count), p);
    }
    void RemoveAt(int i, int count = 1)
    {
        if (i < 0 || count < 0 || i + count > GetSize())
            AfxThrowInvalidArgException("CPtrArray::RemoveAt: index " + std::to_string(i) + ", count " +
                                        std::to_string(count) + " of " + std::to_string(GetSize()));
        m_data.erase(m_data.begin() + i, m_data.begin() + i + count);
    }

private:
    size_t Check(int i, const char* op) const
    {
        if (i < 0 || i >= GetSize())
            AfxThrowInvalidArgException(std::string("CPtrArray::") + op + ": index " + std::to_string(i) + " of " +
                                        std::to_string(GetSize()));
        return static_cast<size_t>(i);
    }
    std::vector<void*> m_data;
};

// The same, typed: CTypedPtrArray<CPtrArray, iLS_item*>. Elements are read by value and
// written with SetAt.
template <class Base, class T>
class CTypedPtrArray : public Base {
public:
    T GetAt(int i) const { return static_cast<T>(Base::GetAt(i)); }
    void SetAt(int i, T p) { Base::SetAt(i, p); }
    T operator[](int i) const { return GetAt(i); }
    void SetAtGrow(int i, T p) { Base::SetAtGrow(i, p); }
    int Add(T p) { return Base::Add(p); }
    void InsertAt(int i, T p, int count = 1) { Base::InsertAt(i, p, count); }
};
