#pragma once
// The framework's binary archive over an open file: numbers little-endian at their own width,
// and objects written with their class name and schema so that reading creates them by class.
// Reading past the end of the file, a class that is not registered, a schema that differs or an
// object of an unexpected class throws CArchiveException (catch it by reference).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/CFile.h"
#include "platform/kernel/CObject.h"

class CArchiveException {
public:
    enum { none = 0, genericException = 1, readOnly = 2, endOfFile = 3, writeOnly = 4, badClass = 6,
           badSchema = 7 };

    explicit CArchiveException(int cause = none, std::string fileName = {})
        : m_cause(cause), m_strFileName(std::move(fileName))
    {
    }
    virtual ~CArchiveException() = default;

    int m_cause = none;
    std::string m_strFileName;
};

class CArchive {
public:
    enum Mode : uint32_t { store = 0, load = 1 };

    CArchive(CFile* file, uint32_t mode) : m_file(file), m_mode(mode) {}
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    ~CArchive() = default;

    bool IsLoading() const { return (m_mode & load) != 0; }
    bool IsStoring() const { return !IsLoading(); }
    CFile* GetFile() const { return m_file; }

    void Write(const void* buffer, uint32_t count);
    // Reads exactly count bytes or throws endOfFile.
    void Read(void* buffer, uint32_t count);
    void Flush();
    void Close() { Flush(); }

    CArchive& operator<<(int8_t v) { return Put(v); }
    CArchive& operator<<(uint8_t v) { return Put(v); }
    CArchive& operator<<(int16_t v) { return Put(v); }
    CArchive& operator<<(uint16_t v) { return Put(v); }
    CArchive& operator<<(int32_t v) { return Put(v); }
    CArchive& operator<<(uint32_t v) { return Put(v); }
    CArchive& operator<<(int64_t v) { return Put(v); }
    CArchive& operator<<(uint64_t v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(double v) { return Put(v); }

    CArchive& operator>>(int8_t& v) { return Get(v); }
    CArchive& operator>>(uint8_t& v) { return Get(v); }
    CArchive& operator>>(int16_t& v) { return Get(v); }
    CArchive& operator>>(uint16_t& v) { return Get(v); }
    CArchive& operator>>(int32_t& v) { return Get(v); }
    CArchive& operator>>(uint32_t& v) { return Get(v); }
    CArchive& operator>>(int64_t& v) { return Get(v); }
    CArchive& operator>>(uint64_t& v) { return Get(v); }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(double& v) { return Get(v); }

    // An object with its class: a null object is the word 0; otherwise the word 0xFFFF, the
    // schema word, the length word and the class name, then what the object's Serialize writes.
    void WriteObject(const CObject* object);
    // Creates the object by its class and lets it read itself; nullptr for a null object.
    // Throws badClass when the class is unknown or not derived from expected (when given).
    std::unique_ptr<CObject> ReadObject(const CRuntimeClass* expected);

private:
    template <typename T>
    CArchive& Put(T value);
    template <typename T>
    CArchive& Get(T& value);

    CFile* m_file;
    uint32_t m_mode;
};
