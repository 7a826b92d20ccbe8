// The demo's save arrays through the save manager: the global script's serializer of nested
// tables over the six primitives, a marked table saved and restored after its global was
// lost, and a cut save that fails its restore.

#include "NotebookModule.h"
#include "ScriptCore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Same(a, b): whether two values hold the same numbers, strings and tables, key by key.
const char* const SameScript = R"lua(
function Same(a, b)
  if type(a) ~= type(b) then return false end
  if type(a) ~= 'table' then return a == b end
  for k, v in pairs(a) do if not Same(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end
function Build()
  local t = {1, 2.5, 'three', inner = {deep = {'x', 7, {}}, empty = {}}, ['two words'] = '', [10] = -3}
  t[4] = 'a\0b'
  return t
end
)lua";

class SaveArrays : public ScriptCore, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(created) << TakeLog();
        std::filesystem::create_directories(root.Path() + "/Users/Profile1");
        const std::string demo = DemoGlobalScript();
        ASSERT_FALSE(demo.empty());
        ASSERT_EQ(Host().ExecuteString(demo.c_str()), 0) << TakeLog();
        ASSERT_EQ(Host().ExecuteString(SameScript), 0);
        ASSERT_EQ(RunLua("return UpdateTextSav('Profile1')"), "0");
    }
};

TEST_F(SaveArrays, AMarkedTableComesBackWhole)
{
    ASSERT_EQ(RunLua("Keep = Build() Keep.loop = Keep Keep.call = print Count = 3 "
                     "return AddVariableSav('Keep') + AddVariableSav('Count')"),
              "0");
    ASSERT_EQ(RunLua("return QuickSaveSav()"), "0") << TakeLog();
    ASSERT_EQ(RunLua("Keep = nil Count = 0 return QuickLoadSav()"), "0") << TakeLog();
    // What cannot be saved is left out; the zero byte ends its text.
    EXPECT_EQ(RunLua("local expected = Build() expected[4] = 'a' return Same(Keep, expected)"), "true");
    EXPECT_EQ(RunLua("return Count"), "3");
}

TEST_F(SaveArrays, ACutSaveFailsItsRestore)
{
    ASSERT_EQ(RunLua("Keep = Build() AddVariableSav('Keep') return QuickSaveSav()"), "0");
    const std::string path = root.Path() + "/Users/Profile1/Save.000";
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size - 6);
    TakeLog();
    EXPECT_EQ(RunLua("Keep = {} return QuickLoadSav()"), "-1");
    EXPECT_NE(TakeLog().find("Erreur ( CSaveManager \\ RestoreGame ) : Erreur lecture sauvegarde"), std::string::npos);
    EXPECT_EQ(RunLua("return next(Keep) == nil"), "true");
}

TEST_F(SaveArrays, ASavedTableTakesNoLibraryScriptTableOrFunction)
{
    // An entry named after the string library, then one after a function, each an empty table.
    for (const std::string name : {"string", "Same", "SHOWN"}) {
        ASSERT_EQ(RunLua("SHOWN = {Initialize = function() end}"), "nil");
        const std::string length(1, char(name.size()));
        const std::string bytes = "s" + length + std::string(3, '\0') + name + "tn" + std::string(4, '\0');
        std::FILE* file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        EXPECT_FALSE(Host().LoadGlobalArray(file)) << name;
        std::fclose(file);
    }
    EXPECT_EQ(RunLua("return string.format('%d', 7) .. type(Same) .. type(SHOWN.Initialize)"), "7functionfunction");
    // A data table is taken.
    ASSERT_EQ(RunLua("Data = {old = 1}"), "nil");
    const std::string bytes = "s" + std::string("\4\0\0\0", 4) + "Data" + "tn" + std::string(4, '\0');
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    EXPECT_TRUE(Host().LoadGlobalArray(file));
    std::fclose(file);
    EXPECT_EQ(RunLua("return next(Data) == nil"), "true");
}

} // namespace
