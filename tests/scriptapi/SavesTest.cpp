// The saved-game functions and the six save-array primitives through the real host: the
// bytes each primitive writes, what the reads give back over small files (a long string, an
// unsigned length past the file, a zero byte, the end of the file, a short number), the
// refusal of every value but the save file of the running call, a stream that takes no
// writes, the kinds of the marked variables, and the slots of the core's save manager.

#include "ScriptCore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

std::string Hex(const std::string& bytes)
{
    std::string text;
    for (unsigned char byte : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, text.empty() ? "%02x" : " %02x", byte);
        text += two;
    }
    return text;
}

std::string U32(std::uint32_t value)
{
    return {char(value & 0xFF), char(value >> 8 & 0xFF), char(value >> 16 & 0xFF), char(value >> 24 & 0xFF)};
}

std::string Contents(std::FILE* file)
{
    std::rewind(file);
    std::string bytes;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        bytes.push_back(char(c));
    return bytes;
}

class Saves : public ScriptCore, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(created) << TakeLog();
        std::filesystem::create_directories(root.Path() + "/Users/Profile1");
    }

    // The bytes the host's save-array call writes when the global function's body is body.
    std::string Written(const std::string& body, bool& result)
    {
        EXPECT_EQ(RunLua("function SaveGlobalArray(file, name) " + body + " end"), "nil");
        std::FILE* file = std::tmpfile();
        result = Host().SaveGlobalArray(file, "T");
        const std::string bytes = Contents(file);
        std::fclose(file);
        return bytes;
    }
    // The global Got after the host's restore call reads bytes with body.
    std::string Read(const std::string& bytes, const std::string& body, bool& result)
    {
        EXPECT_EQ(RunLua("Got = nil function LoadGlobalArray(file) " + body + " end"), "nil");
        std::FILE* file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        result = Host().LoadGlobalArray(file);
        std::fclose(file);
        return RunLua("return Got");
    }
};

TEST_F(Saves, EachPrimitiveWritesItsTypeByteAndLittleEndianPayload)
{
    struct Case {
        const char* body;
        const char* bytes;
    };
    const Case cases[] = {
        {"WriteNumber(file, 0.1)", "6e cd cc cc 3d"},
        {"WriteNumber(file, -2)", "6e 00 00 00 c0"},
        {"WriteString(file, '')", "73 00 00 00 00"},
        {"WriteString(file, nil)", "73 00 00 00 00"},
        {"WriteString(file, 'ab')", "73 02 00 00 00 61 62"},
        {"WriteTableHeader(file) WriteString(file, name)", "74 73 01 00 00 00 54"},
    };
    for (const Case& c : cases) {
        bool result = false;
        EXPECT_EQ(Hex(Written(c.body, result)), c.bytes) << c.body;
        EXPECT_TRUE(result) << c.body;
    }
}

TEST_F(Saves, OnlyTheRunningCallsFileIsTakenAndAFailedCallFailsTheEntry)
{
    bool result = false;
    TakeLog();
    // Another value, a value of the binding, nothing: no byte, a line each.
    EXPECT_EQ(Written("WriteNumber(nil, 1) WriteTableHeader(GetMenuPtr()) local v = Vector3D:new(1, 2, 3) "
                      "WriteString(v, 'x') v:delete()",
                      result),
              "");
    EXPECT_TRUE(result);
    const std::string log = TakeLog();
    for (const char* function : {"WriteNumber", "WriteTableHeader", "WriteString"})
        EXPECT_NE(
            log.find(std::string("Erreur ( CScriptFunction \\ ") + function + " ) : Fichier de sauvegarde invalide !"),
            std::string::npos)
            << log;
    // Outside a save-array call no file is taken.
    EXPECT_EQ(RunLua("return ReadType(nil) .. ReadString(nil) .. Show(ReadNumber(nil))"), "nil");
    EXPECT_EQ(Hex(Written("WriteNumber(file, 1) error('refused')", result)), "6e 00 00 80 3f");
    EXPECT_FALSE(result);
    // A stream that takes no writes fails the save.
    const std::string path = root.Path() + "/readonly.bin";
    root.Write("readonly.bin", "");
    EXPECT_EQ(RunLua("function SaveGlobalArray(file, name) WriteNumber(file, 1) end"), "nil");
    std::FILE* readOnly = std::fopen(path.c_str(), "rb");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_FALSE(Host().SaveGlobalArray(readOnly, "T"));
    std::fclose(readOnly);
}

TEST_F(Saves, ReadsStayInStepWithTheFileAndStopAtItsEnd)
{
    struct Case {
        std::string bytes;
        const char* body;
        const char* got;
        bool result;
    };
    const Case cases[] = {
        {"n" + std::string("\xCD\xCC\xCC\x3D", 4), "Got = ReadType(file) .. string.format(' %.15g', ReadNumber(file))",
         "n 0.100000001490116", true},
        // The whole length is read, and the next entry after it.
        {"s" + U32(5000) + std::string(5000, 'a') + "n" + std::string("\0\0\x80\x3F", 4),
         "ReadType(file) local s = ReadString(file) Got = #s .. ' ' .. ReadType(file) .. ' ' .. ReadNumber(file)",
         "5000 n 1", true},
        // A zero byte ends the text; its bytes are still read.
        {"s" + U32(5) + std::string("ab\0cd", 5) + "t",
         "ReadType(file) local s = ReadString(file) Got = s .. ' ' .. #s .. ' ' .. ReadType(file)", "ab 2 t", true},
        // An unsigned length past the file fails the restore.
        {"s" + U32(0x80000000u) + "abc", "ReadType(file) Got = '[' .. ReadString(file) .. ']'", "[]", false},
        {"s" + U32(10) + "abc", "ReadType(file) Got = '[' .. ReadString(file) .. ']'", "[]", false},
        // The end of the file reads as no type, so a loop over the entries ends.
        {"t", "local n = 0 while ReadType(file) ~= '' do n = n + 1 end Got = n", "1", true},
        {"", "Got = '[' .. ReadType(file) .. ']'", "[]", true},
        {std::string("\0", 1), "Got = '[' .. ReadType(file) .. ']'", "[]", true},
        // A short number reads as 0 and fails the restore.
        {"n\x01\x02", "ReadType(file) Got = ReadNumber(file)", "0", false},
    };
    for (const Case& c : cases) {
        bool result = !c.result;
        EXPECT_EQ(Read(c.bytes, c.body, result), c.got) << c.body;
        EXPECT_EQ(result, c.result) << c.body;
    }
}

TEST_F(Saves, MarkedVariablesTakeTheKindOfTheirGlobal)
{
    TakeLog();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Num = 1 return AddVariableSav('Num')", "0"},  {"Str = 'x' return AddVariableSav('Str')", "0"},
        {"Tab = {} return AddVariableSav('Tab')", "0"}, {"return AddVariableSav('Inventory')", "0"},
        {"return AddVariableSav('Missing')", "-1"},     {"Fun = print return AddVariableSav('Fun')", "-1"},
        {"return AddVariableSav('Num')", "-1"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(RunLua(body), expected) << body;
    // The name on a line of its own, then the reason.
    const std::string log = TakeLog();
    const std::vector<std::pair<const char*, const char*>> lines = {
        {"Missing\n", "type invalide"}, {"Fun\n", "type invalide"}, {"Num\n", "Erreur add variable"}};
    std::size_t from = 0;
    for (const auto& [name, reason] : lines) {
        from = log.find(name, from);
        ASSERT_NE(from, std::string::npos) << name << log;
        EXPECT_EQ(log.find(std::string("\nErreur ( CScriptFunction \\ AddVariableSav ) : ") + reason + " !\n", from),
                  log.find("\nErreur", from))
            << name;
    }
}

TEST_F(Saves, SlotsGoThroughTheSaveManager)
{
    TakeLog();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"return UpdateTextSav('Profile1')", "0"},
        {"return IsEmptySav(0)", "1"},
        {"Num = 5 AddVariableSav('Num') return QuickSaveSav()", "0"},
        {"Num = 7 return QuickLoadSav()", "0"},
        {"return Num", "5"},
        {"return SaveGameSav(1, 'Hall')", "0"},
        {"return UpdateTextSav('Profile1')", "0"},
        {"return GetTextSav(1)", "Hall"},
        {"return Show(GetTextSav(2))", "nil"},
        {"return Show(GetTextSav(-1))", "nil"},
        {"return IsEmptySav(1)", "0"},
        {"return SelectGameSav(7)", "0"},
        {"return UpdateTextSav('..')", "0"},
        {"return RestaureGameSav(9)", "-1"},
        {"return GetUserdataSav(0)", "-1"},
        {"return type(GetSaveTime())", "string"},
        {"return UpdateGameSav()", "0"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(RunLua(body), expected) << body;
    EXPECT_NE(TakeLog().find("Erreur ( CScriptFunction \\ GetUserdataSav ) : erreur de récupération data !\n"),
              std::string::npos);
}

} // namespace
