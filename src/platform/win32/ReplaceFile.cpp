#include "platform/win32/ReplaceFile.h"

#include "platform/win32/PathMapping.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The folder part of a host path, "." for a bare name.
std::string FolderOf(const std::string& hostPath)
{
    const std::size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string TemporaryFor(const std::string& hostPath)
{
    const std::size_t slash = hostPath.find_last_of('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return hostPath.substr(0, name) + ReplacingPrefix + hostPath.substr(name) + ".XXXXXX";
}

// The rename is an entry of the folder: until the folder is flushed a power cut may bring
// back the old entry, or none. The file is in place either way, so a folder that cannot be
// flushed fails nothing.
void SyncFolder(const std::string& hostPath)
{
    const int folder = ::open(FolderOf(hostPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

} // namespace

bool WriteFileReplacing(const std::string& hostPath, const std::function<bool(std::FILE*)>& write)
{
    int error = 0;
    return WriteFileReplacing(hostPath, write, error);
}

bool WriteFileReplacing(const std::string& hostPath, const std::function<bool(std::FILE*)>& write, int& error,
                        const std::function<bool(const std::string& newFile)>& check)
{
    error = 0;
    std::string temporary = TemporaryFor(hostPath);
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        error = errno;
        return false;
    }
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        error = errno;
        ::close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    struct stat info;
    const mode_t permissions = ::stat(hostPath.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
    // errno is taken at the step that failed, before any later call can change it; a write
    // that gave up with its stream in order has no system reason.
    bool written = write(file);
    if (!written && std::ferror(file))
        error = errno;
    if (written && (std::fflush(file) != 0 || ::fchmod(descriptor, permissions) != 0 || ::fsync(descriptor) != 0)) {
        error = errno;
        written = false;
    }
    if (std::fclose(file) != 0 && written) {
        error = errno;
        written = false;
    }
    written = written && (!check || check(temporary));
    if (written && std::rename(temporary.c_str(), hostPath.c_str()) != 0) {
        error = errno;
        written = false;
    }
    if (!written) {
        std::remove(temporary.c_str());
        return false;
    }
    SyncFolder(hostPath);
    NotePathChanged(hostPath);
    return true;
}
