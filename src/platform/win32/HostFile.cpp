#include "platform/win32/HostFile.h"

#include "platform/win32/PathMapping.h"

#include <cstring>
#include <sys/stat.h>

namespace {

// Text-mode reading over a binary stream: "\r\n" becomes "\n". Positions are those of
// the bytes in the file, as with the Windows run time. The C library finds a position by
// taking the bytes it still holds from the position of the file beneath, which is right
// only while each byte it holds stands for one byte of the file: so a read stops before
// every CR, and the "\n" a CR LF becomes is delivered alone.
struct TextReader {
    std::FILE* file;
};

ssize_t ReadText(void* cookie, char* buffer, size_t size)
{
    std::FILE* file = static_cast<TextReader*>(cookie)->file;
    size_t count = 0;
    while (count < size) {
        int c = std::fgetc(file);
        if (c == EOF)
            break;
        if (c == '\r') {
            if (count > 0) {
                std::ungetc(c, file);
                break;
            }
            int next = std::fgetc(file);
            if (next == '\n') {
                buffer[count++] = '\n';
                break;
            }
            if (next != EOF)
                std::ungetc(next, file);
        }
        buffer[count++] = static_cast<char>(c);
    }
    if (count == 0 && std::ferror(file))
        return -1;
    return static_cast<ssize_t>(count);
}

int SeekText(void* cookie, off64_t* offset, int whence)
{
    std::FILE* file = static_cast<TextReader*>(cookie)->file;
    if (fseeko(file, *offset, whence) != 0)
        return -1;
    *offset = ftello(file);
    return 0;
}

int CloseText(void* cookie)
{
    auto* reader = static_cast<TextReader*>(cookie);
    int result = std::fclose(reader->file);
    delete reader;
    return result;
}

std::string HostMode(const char* mode)
{
    std::string host;
    for (const char* c = mode; *c; ++c)
        if (*c != 't' && *c != 'b')
            host += *c;
    return host + 'b';
}

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

bool IsReadMode(const char* mode)
{
    return mode && (std::strcmp(mode, "r") == 0 || std::strcmp(mode, "rb") == 0 || std::strcmp(mode, "rt") == 0);
}

std::FILE* OpenHostFile(const std::string& hostPath, const char* mode)
{
    if (!mode || !*mode || hostPath.empty())
        return nullptr;
    bool existed = Exists(hostPath);
    std::FILE* file = std::fopen(hostPath.c_str(), HostMode(mode).c_str());
    if (!file)
        return nullptr;
    if (!existed)
        NotePathChanged(hostPath);
    bool textRead = mode[0] == 'r' && !std::strchr(mode, '+') && !std::strchr(mode, 'b');
    if (!textRead) {
        // A stream opened for reading does not know its offset until it seeks, and asks the
        // system for it on every ftello: level readers tell their position once a record.
        if (mode[0] == 'r')
            fseeko(file, 0, SEEK_CUR);
        return file;
    }
    auto* reader = new TextReader{file};
    cookie_io_functions_t functions{ReadText, nullptr, SeekText, CloseText};
    std::FILE* text = fopencookie(reader, "r", functions);
    if (!text) {
        std::fclose(file);
        delete reader;
    }
    return text;
}
