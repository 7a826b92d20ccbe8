/*
 * Supplies the Win32 names that the platform layer and its callers share: scalars, handles, small
 * records, result codes and the COM base interface. Nothing here holds state. Handles of different
 * kinds are distinct pointer types, so passing an HDC where an HWND is wanted does not compile.
 */
#pragma once

// The Windows scalar types, handles and result codes that the engine code names.
// Declared from their documented sizes, for a 64-bit Linux build: a handle is a pointer,
// LONG and DWORD stay 32-bit as on Windows.

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = int;
using CHAR = char;
using UCHAR = unsigned char;
using FLOAT = float;
using HRESULT = std::int32_t;
using COLORREF = DWORD;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = ULONG_PTR;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are opaque pointers to structures of the layer that owns them.
#define FENDRAL_DECLARE_HANDLE(name)                                                                                   \
    struct name##__;                                                                                                   \
    using name = name##__*
FENDRAL_DECLARE_HANDLE(HWND);
FENDRAL_DECLARE_HANDLE(HINSTANCE);
FENDRAL_DECLARE_HANDLE(HDC);
FENDRAL_DECLARE_HANDLE(HFONT);
FENDRAL_DECLARE_HANDLE(HICON);
FENDRAL_DECLARE_HANDLE(HMENU);
FENDRAL_DECLARE_HANDLE(HMONITOR);
FENDRAL_DECLARE_HANDLE(HBITMAP);
FENDRAL_DECLARE_HANDLE(HBRUSH);
FENDRAL_DECLARE_HANDLE(HDROP);
#undef FENDRAL_DECLARE_HANDLE
using HANDLE = void*;
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGDIOBJ = void*;

// Right and bottom lie one past the last pixel, so the width is right - left and the height bottom
// - top.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct LARGE_INTEGER {
    LONGLONG QuadPart;
};

// The fields add up to 16 bytes with no padding between them.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using REFGUID = const GUID&;
using REFIID = const GUID&;

inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

// The sign bit alone decides, so S_FALSE (1) counts as success and a code such as 0x80004005 is
// negative and a failure. Comparing with S_OK instead would take S_FALSE for an error.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr HRESULT MAKE_HRESULT(unsigned severity, unsigned facility, unsigned code)
{
    // Severity 1, facility 7 and code 5 give 0x80000000 | 0x00070000 | 0x0005 = 0x80070005, which
    // is E_ACCESSDENIED. The parts are not masked, so a code above 0xFFFF would run into the
    // facility bits.
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}

// Generic result codes, with the values of the real interfaces.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The literals are unsigned because they do not fit a signed 32-bit integer; the cast turns them
// into the negative values FAILED looks for.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Counts the terminating zero, so a path in such a buffer has at most 259 characters.
constexpr DWORD MAX_PATH = 260;

// The engine's COM-style objects all derive from this.
struct IUnknown {
    // The order of these three virtual functions sets their vtable slots, and derived interfaces
    // add theirs after them.
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected, so that holders of an IUnknown pointer cannot delete the object and have to give
    // it up through Release.
    virtual ~IUnknown() = default;
};
