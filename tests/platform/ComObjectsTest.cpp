/*
 * Tests the COM layer: creating objects through a registered class factory, reference counts, BSTR
 * allocation and _com_error messages. A Registration keeps a PositionServerObject's factory
 * registered while it lives. Inside its scope each creation succeeds or fails by class, server
 * context and interface; after the scope ends the class is no longer found. Reference counts are
 * checked inside the scope and after it to show which references the registration holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/ObjBase.h"
#include "platform/kernel/OleAuto.h"
#include "platform/kernel/_com_error.h"
#include "tests/peers/PositionServerObject.h"

namespace {

// A class id with no factory registered for it.
constexpr CLSID kOtherClass = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(CoCreateInstance, FindsAClassOnlyWhileItsFactoryIsRegistered)
{
    auto* server = peers::PositionServerObject::Create();
    struct Case {
        const char* what;
        const CLSID* clsid;
        uint32_t context;
        const IID* iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"its class, any server context", &CLSID_PositionServer, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
         &IID_IUnknown, S_OK},
        {"its interface", &CLSID_PositionServer, CLSCTX_LOCAL_SERVER, &IID_IPositionServer, S_OK},
        {"an interface it lacks", &CLSID_PositionServer, CLSCTX_LOCAL_SERVER, &IID_IClassFactory, E_NOINTERFACE},
        {"a context it was not registered for", &CLSID_PositionServer, CLSCTX_INPROC_SERVER, &IID_IUnknown,
         REGDB_E_CLASSNOTREG},
        {"another class", &kOtherClass, CLSCTX_SERVER, &IID_IUnknown, REGDB_E_CLASSNOTREG},
    };
    {
        peers::PositionServerObject::Registration registration(server);
        for (const Case& c : cases) {
            // The pointer starts non-null, so the check below proves that a failing call writes
            // null.
            void* object = reinterpret_cast<void*>(1);
            EXPECT_EQ(CoCreateInstance(*c.clsid, nullptr, c.context, *c.iid, &object), c.expected) << c.what;
            EXPECT_EQ(object != nullptr, SUCCEEDED(c.expected)) << c.what;
            if (object)
                static_cast<IUnknown*>(object)->Release();
        }
        // A null out-pointer is refused with E_POINTER.
        EXPECT_EQ(CoCreateInstance(CLSID_PositionServer, nullptr, CLSCTX_SERVER, IID_IUnknown, nullptr), E_POINTER);
        // The registration keeps one reference through its factory, the creations none.
        EXPECT_EQ(server->References(), 2u);
    }
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_PositionServer, nullptr, CLSCTX_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    // The reference still held comes from Create, and the Release at the end drops it.
    EXPECT_EQ(server->References(), 1u);
    EXPECT_EQ(OleRun(server), S_OK);
    EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
    // A cookie that was never handed out cannot be revoked.
    EXPECT_EQ(CoRevokeClassObject(12345), CO_E_OBJNOTREG);
    server->Release();
}

TEST(Bstr, KeepsItsLengthAndAnyZerosInIt)
{
    // The array holds six characters, the zero in the middle and the terminator included, and the
    // copy takes the first five.
    const char16_t text[] = u"ab\0cd";
    BSTR copy = SysAllocStringLen(text, 5);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SysStringLen(copy), 5u);
    EXPECT_EQ(std::u16string(copy, 5), std::u16string(text, 5));
    // A terminating zero follows the stored length.
    EXPECT_EQ(copy[5], u'\0');
    SysFreeString(copy);

    BSTR terminated = SysAllocString(u"dummy");
    EXPECT_EQ(SysStringLen(terminated), 5u);
    SysFreeString(terminated);
    // A null source with a length gives a buffer of that many zero characters.
    BSTR blank = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(std::u16string(blank, 3), std::u16string(3, u'\0'));
    SysFreeString(blank);
    // A null string allocates nothing, has length 0, and can be freed.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(ComError, CarriesTheFailingCode)
{
    struct Case {
        HRESULT hr;
        const char* message;
    };
    const Case cases[] = {
        {E_POINTER, "Invalid pointer (0x80004003)"},
        {REGDB_E_CLASSNOTREG, "Class not registered (0x80040154)"},
        {static_cast<HRESULT>(0x80001234u), "Unknown error 0x80001234"},
    };
    // Known codes get their text with the code in hex after it, and an unknown code gets "Unknown
    // error" and its hex.
    for (const Case& c : cases) {
        try {
            _com_issue_error(c.hr);
            ADD_FAILURE() << "nothing raised";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), c.hr);
            EXPECT_EQ(e.ErrorMessage(), c.message);
        }
    }
}

}  // namespace
