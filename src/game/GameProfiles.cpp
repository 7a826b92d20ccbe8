// The player profiles: a folder for each in "Users" beside the data folder, holding that
// player's options, media list and saved games; the current one's options applied at once.

#include "game/Game.h"

#include "core/ArgumentScanner.h"
#include "core/ui/Interface.h"
#include "foundation/DebugLog.h"
#include "items/WarpItem.h"
#include "platform/win32/Confine.h"
#include "platform/win32/Files.h"
#include "platform/win32/HostFile.h"
#include "platform/win32/PathMapping.h"
#include "platform/win32/ProfileStrings.h"
#include "sound/SoundManager.h"

#include <cstdio>
#include <cstring>

namespace {

// Joined directly to the data path, which must therefore end in a separator for ".." to stand as a
// folder of its own.
constexpr const char* UsersBelowData = "..\\Users\\";
constexpr const char* OptionsFile = "\\config.ini";
constexpr const char* MediaFile = "\\Media.ini";
constexpr const char* OptionsSection = "OPTIONS";
// The longest media line the list's readers take whole.
constexpr std::size_t MaxMediaLine = 254;

struct WarpSpeed {
    char digit;
    float speed;
    float mouseVelocity;
};

// The digit is the one stored in the option nWarpSpeed. A new profile gets '2', which sets speed
// 1.0 and mouse velocity 2.0.
constexpr WarpSpeed WarpSpeeds[] = {
    {'0', 0.25f, 1.0f}, {'1', 0.5f, 1.5f}, {'2', 1.0f, 2.0f}, {'3', 1.5f, 2.5f}, {'4', 2.25f, 3.0f},
};

// A missing or malformed number reads as 0.
std::int32_t NumberOf(const std::string& text)
{
    std::int32_t value = 0;
    CArgumentScanner(text).Number(value);
    return value;
}

char FirstOf(const std::string& text) { return text.empty() ? '\0' : text[0]; }

// The name without its last extension.
std::string WithoutExtension(const char* name)
{
    const std::string whole = name;
    const std::size_t dot = whole.rfind('.');
    // "Ann.old" gives "Ann", while ".old" stays whole because its last dot is also its first
    // character.
    return dot == std::string::npos || dot == 0 ? whole : whole.substr(0, dot);
}

// Compares whole lines, including a last one with no line end. An empty line is found in any file,
// at the latest when the end is reached with nothing collected, so AddMediaToProfile does not
// append one.
bool HoldsLine(std::FILE* file, const std::string& line)
{
    std::string read;
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c != EOF && c != '\n') {
            read += static_cast<char>(c);
            continue;
        }
        // Lists written on Windows end their lines with CR LF.
        if (!read.empty() && read.back() == '\r')
            read.pop_back();
        if (read == line)
            return true;
        if (c == EOF)
            return false;
        read.clear();
    }
}

} // namespace

std::string CGame::UsersFolder() { return GetFileManager().GetDataPath() + UsersBelowData; }

std::string CGame::ProfileFolder(const std::string& profile) { return UsersFolder() + profile; }

// The number is the one kept in nProfiles, not a count of the folders; if it is missing the result
// is 0.
int CGame::GetProfileCount() const
{
    std::string count;
    GetMemoVar("nProfiles", count);
    return NumberOf(count);
}

bool CGame::CreateProfile(const std::string& name)
{
    // Checked before the name becomes part of a path, since a folder is about to be created from
    // it.
    if (!IsFolderName(name)) {
        DebugLog("Erreur ( CGame \\ CreateProfile ) : Nom de profil invalide %s !\n", name.c_str());
        return false;
    }
    const std::string users = UsersFolder();
    const int count = GetProfileCount();
    // Made whenever it is missing: a count left from another tree would keep it from ever being made.
    CreateDirectoryTree(users.c_str());
    const std::string folder = users + name;
    // Making the folder fails if it already exists, so creating a profile twice neither resets its
    // options nor raises the count.
    if (_mkdir(folder.c_str()) != 0)
        return false;
    const std::string options = folder + OptionsFile;
    // Leaves an empty options file for the SetProfileVar calls below to fill.
    if (std::FILE* file = OpenHostFile(MapPath(options), "wt"))
        std::fclose(file);

    std::string screen32;
    std::string hardware;
    std::string resolution;
    // The new profile inherits the display settings now in the memo variables; subtitles, warp
    // speed and volume get fixed starting values. Some names differ between the two stores:
    // bUse32BitsScreen becomes bUse32 and bScreenResolution becomes nResolution.
    GetMemoVar("bUse32BitsScreen", screen32);
    GetMemoVar("bUseHardware", hardware);
    GetMemoVar("bScreenResolution", resolution);
    SetProfileVar(name, "bSubtitle", "1");
    SetProfileVar(name, "bUseHardware", hardware.c_str());
    SetProfileVar(name, "bUse32", screen32.c_str());
    SetProfileVar(name, "nWarpSpeed", "2");
    SetProfileVar(name, "nResolution", resolution.c_str());
    SetProfileVar(name, "nVolume", "100");
    // Counted last, once the folder exists, so a failed creation leaves the number as it was.
    SetMemoVar("nProfiles", std::to_string(count + 1).c_str());
    return true;
}

bool CGame::SetProfile(const std::string& name)
{
    if (!IsFolderName(name)) {
        DebugLog("Erreur ( CGame \\ SetProfile ) : Nom de profil invalide %s !\n", name.c_str());
        return false;
    }
    // From here on AddMediaToProfile writes to this profile's list.
    m_profileName = name;
    // A missing option reads as empty, so a profile without options applies zeros.
    std::string use32;
    std::string hardware;
    std::string resolution;
    GetProfileVar(name, "bUse32", use32);
    GetProfileVar(name, "bUseHardware", hardware);
    GetProfileVar(name, "nResolution", resolution);
    // Copied back to the memo variables, from which CreateProfile takes the display settings of
    // the next new profile.
    SetMemoVar("bUse32BitsScreen", use32.c_str());
    SetMemoVar("bScreenResolution", resolution.c_str());
    SetMemoVar("bUseHardware", hardware.c_str());
    GfxEngineUpdate(NumberOf(hardware), NumberOf(use32), NumberOf(use32), NumberOf(resolution));

    std::string speed;
    GetProfileVar(name, "nWarpSpeed", speed);
    // Just the first character counts. A missing option gives '\0', which matches no row, so the
    // warp speed in force stays.
    SetWarpSpeed(FirstOf(speed));
    std::string volume;
    GetProfileVar(name, "nVolume", volume);
    // The option is a percentage: "75" sets 0.75, and a missing one sets 0.
    CSoundManager::SetWaveVolume(static_cast<float>(NumberOf(volume)) * 0.01f);
    std::string subtitles;
    GetProfileVar(name, "bSubtitle", subtitles);
    CInterface* main = GetMainInterface();
    // Anything other than '0' or '1' leaves the subtitles as they are, and so does a missing main
    // interface.
    if (main && (FirstOf(subtitles) == '0' || FirstOf(subtitles) == '1'))
        main->SetSubtitles(FirstOf(subtitles) == '1');
    return true;
}

void CGame::SetWarpSpeed(char digit)
{
    for (const WarpSpeed& row : WarpSpeeds) {
        if (row.digit != digit)
            continue;
        CWarpItem::SetSpeed(row.speed);
        CWarpItem::SetMouseVelocity(row.mouseVelocity);
        return;
    }
}

bool CGame::GetProfileVar(const std::string& profile, const char* key, std::string& value)
{
    char text[MAX_PATH] = "";
    const std::string options = ProfileFolder(profile) + OptionsFile;
    // The call returns the number of characters copied, so an option that is present but empty
    // also counts as missing. In both cases value is left untouched, which is why callers pass in
    // an empty string.
    if (GetPrivateProfileStringA(OptionsSection, key, "", text, sizeof text, options.c_str()) == 0)
        return false;
    value = text;
    return true;
}

bool CGame::SetProfileVar(const std::string& profile, const char* key, const char* value)
{
    const std::string options = ProfileFolder(profile) + OptionsFile;
    return WritePrivateProfileStringA(OptionsSection, key, value, options.c_str()) != FALSE;
}

void CGame::AddMediaToProfile(const std::string& given)
{
    // The list is read a line at a time: a line given with its line end is the line before it,
    // or it would never be found and be written again at every call.
    std::string line = given.substr(0, given.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // A line that is too long is refused whole rather than cut, since a cut line would not match
    // the same media on the next call.
    if (m_profileName.empty() || line.size() > MaxMediaLine)
        return;
    const std::string hostPath = MapPath(ProfileFolder(m_profileName) + MediaFile);
    // Opened with "a+" so that a missing list is created and an existing one can be read without
    // losing its lines.
    std::FILE* file = OpenHostFile(hostPath, "a+");
    if (!file)
        return;
    const bool found = HoldsLine(file, line);
    std::fclose(file);
    if (found)
        return;
    file = OpenHostFile(hostPath, "a");
    if (!file)
        return;
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}

// Starts a listing and gives its first name; NextProfile gives the others until it returns false.
// One search handle is shared by both, so a listing still under way is closed here first.
bool CGame::ListProfiles(std::string& name)
{
    CloseProfileListing();
    _finddata_t found;
    m_profileListing = _findfirst((UsersFolder() + "*").c_str(), &found);
    if (m_profileListing == -1)
        return false;
    return TakeProfileName(found, name);
}

bool CGame::NextProfile(std::string& name)
{
    if (m_profileListing == -1)
        return false;
    _finddata_t found;
    // At the end the handle is closed and reset to -1, so further calls return false without
    // searching.
    if (_findnext(m_profileListing, &found) != 0) {
        CloseProfileListing();
        return false;
    }
    return TakeProfileName(found, name);
}

bool CGame::TakeProfileName(_finddata_t& found, std::string& name)
{
    // Steps over "." and "..", which a search for "*" also returns. If nothing else follows, the
    // listing is closed here, as NextProfile would do.
    while (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0) {
        if (_findnext(m_profileListing, &found) != 0) {
            CloseProfileListing();
            return false;
        }
    }
    name = WithoutExtension(found.name);
    return true;
}

void CGame::CloseProfileListing()
{
    if (m_profileListing == -1)
        return;
    _findclose(m_profileListing);
    // The reset marks that no search is open and keeps the handle from being closed twice.
    m_profileListing = -1;
}
