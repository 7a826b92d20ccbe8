/*
 * Throws through ThrowDirectXException and checks the exception that arrives. The text it carries
 * is built as "Direct X (NAME) : description, function" with a line end, and GetResult gives back
 * the code. Catch is the common path: it calls the thrower, takes the exception and hands a copy
 * to the test. The other tests cover long function texts, catching by base type and the engine's
 * own exception.
 */
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

Tarnwel::CDirectXException Catch(const char* function, HRESULT result)
{
    try {
        ThrowDirectXException(function, result);
    } catch (const Tarnwel::CDirectXException& e) {
        return e;
    }
    // ADD_FAILURE does not leave the function, so a value still has to be returned; the test is
    // already marked as failed.
    ADD_FAILURE() << "nothing thrown";
    return Tarnwel::CDirectXException("", 0);
}

TEST(ExceptionTest, TextNamesTheCodeAndTheFunction)
{
    // Every result code the Direct3D, DirectInput and base layers define, by value; where
    // several constants share a value, the name the text gives comes first.
    struct Case {
        std::uint32_t code;
        const char* name;
    } cases[] = {
        {0x00000000, "D3D_OK"},  // S_OK, DI_OK
        {0x00000001, "S_FALSE"}, // DI_NOEFFECT, DI_BUFFEROVERFLOW
        {0x8876086C, "D3DERR_INVALIDCALL"},
        {0x8876086A, "D3DERR_NOTAVAILABLE"},
        {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY"},
        {0x88760868, "D3DERR_DEVICELOST"},
        {0x88760869, "D3DERR_DEVICENOTRESET"},
        {0x88760866, "D3DERR_NOTFOUND"},
        {0x88760867, "D3DERR_MOREDATA"},
        {0x88760818, "D3DERR_WRONGTEXTUREFORMAT"},
        {0x88760822, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
        {0x8007000E, "E_OUTOFMEMORY"},
        {0x80004005, "E_FAIL"},
        {0x80070057, "E_INVALIDARG"},   // DIERR_INVALIDPARAM
        {0x80070005, "E_ACCESSDENIED"}, // DIERR_OTHERAPPHASPRIO
        {0x80070006, "E_HANDLE"},
        {0x80004003, "E_POINTER"},
        {0x80004001, "E_NOTIMPL"},     // DIERR_UNSUPPORTED
        {0x80004002, "E_NOINTERFACE"}, // DIERR_NOINTERFACE
        {0x8007001E, "DIERR_INPUTLOST"},
        {0x8007000C, "DIERR_NOTACQUIRED"},
        {0x80040154, "DIERR_DEVICENOTREG"},
        {0x80070015, "DIERR_NOTINITIALIZED"},
        {0x800700AA, "DIERR_ACQUIRED"},
        {0x80040207, "DIERR_NOTBUFFERED"},
        {0x8007047E, "DIERR_OLDDIRECTINPUTVERSION"},
        {0x80070481, "DIERR_BETADIRECTINPUTVERSION"},
        {0x8876FFFF, "0x8876FFFF"},
    };
    for (const Case& c : cases) {
        // HRESULT is signed, so codes from 0x80000000 up are held unsigned in the table and cast
        // here.
        HRESULT result = static_cast<HRESULT>(c.code);
        auto e = Catch("CDirectInput::Initialize", result);
        std::string text = e.what();
        // For E_FAIL the head is "Direct X (E_FAIL) : ". The last row has no constant's name, so
        // its own hex digits are expected between the brackets.
        std::string head = std::string("Direct X (") + c.name + ") : ";
        EXPECT_EQ(text.rfind(head, 0), 0u) << text;
        EXPECT_GT(text.size(), head.size() + 1) << "no description: " << text;
        // Without a description the text would go straight on with ", " and the function.
        EXPECT_NE(text.substr(head.size(), 2), ", ") << "no description: " << text;
        std::string tail = ", CDirectInput::Initialize\n";
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        EXPECT_EQ(e.GetResult(), result);
    }
}

TEST(ExceptionTest, LongFunctionTextIsKeptWhole)
{
    std::string function = "CDirect3DWindow::ReadKeyboard, " + std::string(2000, 'k');
    auto e = Catch(function.c_str(), E_FAIL);
    std::string text = e.what();
    // The one character taken off besides the function text is the final line end.
    EXPECT_EQ(text.substr(text.size() - function.size() - 1), function + "\n");
}

TEST(ExceptionTest, CaughtAsEveryBaseWithTheSameText)
{
    auto expected = Catch("CDirect3DDevice::Reset", E_INVALIDARG);
    // The tag only carries the type to catch; its value is not used. The return inside the handler
    // skips ADD_FAILURE, which is reached only when nothing is thrown.
    auto check = [&](auto tag) {
        using Base = decltype(tag);
        try {
            ThrowDirectXException("CDirect3DDevice::Reset", E_INVALIDARG);
        } catch (const Base& e) {
            EXPECT_STREQ(e.what(), expected.what());
            return;
        }
        ADD_FAILURE();
    };
    check(std::exception{});
    check(std::runtime_error{""});
    check(Tarnwel::CException{""});
    Tarnwel::CDirectXException copy = expected;
    EXPECT_STREQ(copy.what(), expected.what());
    EXPECT_EQ(copy.GetResult(), E_INVALIDARG);
}

TEST(ExceptionTest, EngineExceptionKeepsItsMessage)
{
    EXPECT_STREQ(Tarnwel::CException("Win32 clock initialization failed.").what(),
                 "Win32 clock initialization failed.");
    EXPECT_STREQ(Tarnwel::CException(std::string()).what(), "");
}

} // namespace
