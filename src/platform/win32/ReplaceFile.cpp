#include "platform/win32/ReplaceFile.h"

#include "platform/win32/PathMapping.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

bool WriteFileReplacing(const std::string& hostPath, const std::function<bool(std::FILE*)>& write)
{
    std::string temporary = hostPath + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        ::close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    struct stat info;
    const mode_t permissions = ::stat(hostPath.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
    bool written =
        write(file) && std::fflush(file) == 0 && ::fchmod(descriptor, permissions) == 0 && ::fsync(descriptor) == 0;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), hostPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    NotePathChanged(hostPath);
    return true;
}
