/*
 * Moves numbers and objects between the program and a file. Put and Get turn each value into its
 * bytes, least significant first, and Write and Read move those bytes, refusing the wrong
 * direction. WriteObject writes a tag, the schema, the name length and the class name before the
 * object's own Serialize output. ReadObject checks each of these before it creates the object and
 * lets the object read itself.
 */
#include "platform/kernel/CArchive.h"

#include <cstring>
#include <type_traits>

namespace {

// The word for a null object; on reading, any tag other than these two is refused as badClass.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;

}  // namespace

void CArchive::Write(const void* buffer, uint32_t count)
{
    // A loading archive refuses writes, and the exception carries the file's path.
    if (IsLoading())
        throw CArchiveException(CArchiveException::readOnly, m_file->GetFilePath());
    m_file->Write(buffer, count);
}

void CArchive::Read(void* buffer, uint32_t count)
{
    if (IsStoring())
        throw CArchiveException(CArchiveException::writeOnly, m_file->GetFilePath());
    // A short read, such as at the end of the file, throws endOfFile, so Get never assembles a
    // value from partial bytes.
    if (m_file->Read(buffer, count) != count)
        throw CArchiveException(CArchiveException::endOfFile, m_file->GetFilePath());
}

void CArchive::Flush()
{
    if (IsStoring())
        m_file->Flush();
}

// Bytes go out least significant first whatever the machine's order.
template <typename T>
CArchive& CArchive::Put(T value)
{
    using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                      std::conditional_t<sizeof(T) == 4, int32_t, int64_t>, T>>;
    // A floating value is copied bit for bit into an unsigned integer of the same width, a double
    // into 64 bits, so the shifts can split it.
    U bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    Write(bytes, sizeof bytes);
    return *this;
}

template <typename T>
CArchive& CArchive::Get(T& value)
{
    using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                      std::conditional_t<sizeof(T) == 4, int32_t, int64_t>, T>>;
    unsigned char bytes[sizeof(U)];
    Read(bytes, sizeof bytes);
    U bits = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        bits = static_cast<U>(bits | (static_cast<U>(bytes[i]) << (8 * i)));
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

void CArchive::WriteObject(const CObject* object)
{
    if (!object) {
        *this << kNullTag;
        return;
    }
    const CRuntimeClass* runtimeClass = object->GetRuntimeClass();
    // Copied into a string so that its size can go out as the length word before the name.
    const std::string name = runtimeClass->m_lpszClassName;
    *this << kNewClassTag << static_cast<uint16_t>(runtimeClass->m_wSchema) << static_cast<uint16_t>(name.size());
    Write(name.data(), static_cast<uint32_t>(name.size()));
    // Serialize is called through a cast because it is not const; the object writes its own fields
    // after the header.
    const_cast<CObject*>(object)->Serialize(*this);
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass* expected)
{
    uint16_t tag = 0;
    *this >> tag;
    if (tag == kNullTag)
        return nullptr;
    if (tag != kNewClassTag)
        throw CArchiveException(CArchiveException::badClass, m_file->GetFilePath());
    uint16_t schema = 0;
    uint16_t length = 0;
    *this >> schema >> length;
    std::string name(length, '\0');
    Read(name.data(), length);
    const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(name);
    // Reading stops before anything is created when the name is not registered, or when its class
    // does not derive from the expected one.
    if (!runtimeClass || (expected && !runtimeClass->IsDerivedFrom(expected)))
        throw CArchiveException(CArchiveException::badClass, m_file->GetFilePath());
    // A class whose registered schema differs from the one written is refused as badSchema.
    if (runtimeClass->m_wSchema != schema)
        throw CArchiveException(CArchiveException::badSchema, m_file->GetFilePath());
    std::unique_ptr<CObject> object(runtimeClass->CreateObject());
    if (!object)
        throw CArchiveException(CArchiveException::badClass, m_file->GetFilePath());
    object->Serialize(*this);
    return object;
}

// Put and Get are defined only in this file, so every width the operators use is instantiated
// here.
template CArchive& CArchive::Put(int8_t);
template CArchive& CArchive::Put(uint8_t);
template CArchive& CArchive::Put(int16_t);
template CArchive& CArchive::Put(uint16_t);
template CArchive& CArchive::Put(int32_t);
template CArchive& CArchive::Put(uint32_t);
template CArchive& CArchive::Put(int64_t);
template CArchive& CArchive::Put(uint64_t);
template CArchive& CArchive::Put(float);
template CArchive& CArchive::Put(double);
template CArchive& CArchive::Get(int8_t&);
template CArchive& CArchive::Get(uint8_t&);
template CArchive& CArchive::Get(int16_t&);
template CArchive& CArchive::Get(uint16_t&);
template CArchive& CArchive::Get(int32_t&);
template CArchive& CArchive::Get(uint32_t&);
template CArchive& CArchive::Get(int64_t&);
template CArchive& CArchive::Get(uint64_t&);
template CArchive& CArchive::Get(float&);
template CArchive& CArchive::Get(double&);
