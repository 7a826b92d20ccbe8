#pragma once

#include "platform/win32/Types.h"

#include <stdexcept>
#include <string>

namespace Tarnwel {

// The engine's general exception; its text is the message given.
class CException : public std::runtime_error {
public:
    explicit CException(const char* message);
    explicit CException(const std::string& message);
};

// A failed DirectX or DirectInput call and its result code.
class CDirectXException : public CException {
public:
    CDirectXException(const std::string& message, HRESULT result);
    HRESULT GetResult() const { return m_result; }

private:
    HRESULT m_result;
};

} // namespace Tarnwel

// Throws CDirectXException with "Direct X (<name>) : <description>, <function>\n".
// function is "Class::Method", optionally followed by ", " and a detail.
[[noreturn]] void ThrowDirectXException(const char* function, HRESULT result);
