/*
 * Collects folders and files in a tree of nodes under m_root and serialises it as one archive.
 * File bytes are compressed or copied when they are added, so building only walks the tree, fills
 * a directory and a data block side by side and joins them behind the header. File offsets in the
 * directory count from the start of the data block, not of the archive.
 */
#include "bfpack/BigFileWriter.h"

#include "base/ByteWriter.h"
#include "foundation/BigFileCodec.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

constexpr char Signature[16] = {'V', 'a', 's', 'k', 'B', 'F', ' ', '-', ' ', '2', '.', '0', '2', '.', '0', 0x1A};
constexpr std::uint32_t HeaderSize = 32;
constexpr std::uint32_t FolderFlag = 1;
constexpr std::uint32_t FileFlag = 2;

// Cuts the path at either separator and drops empty parts, so "/a//b/" gives a and b. The views
// point into path and live no longer than its text.
std::vector<std::string_view> SplitParts(std::string_view path)
{
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        std::size_t cut = path.find_first_of("\\/");
        if (cut != 0)
            parts.push_back(path.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

// The codec's block callbacks, appending each block to a growing member stream.
struct StreamSink {
    std::vector<std::uint8_t> out;
    // The write position; it can fall below out.size() after Rewind.
    std::size_t at = 0;
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(16384);

    static std::span<std::uint8_t> Next(std::uint32_t size, void* context)
    {
        auto* self = static_cast<StreamSink*>(context);
        // Grows out only past its end, so after a rewind the block overwrites earlier bytes: with
        // 100 bytes written and at set to 0, a block of 16 replaces the first 16 and the size
        // stays 100.
        if (self->out.size() < self->at + size)
            self->out.resize(self->at + size);
        std::copy_n(self->block.begin(), size, self->out.begin() + std::ptrdiff_t(self->at));
        self->at += size;
        return self->block;
    }
    static std::span<std::uint8_t> Rewind(std::uint32_t offset, void* context)
    {
        static_cast<StreamSink*>(context)->at = offset;
        return static_cast<StreamSink*>(context)->block;
    }
};

} // namespace

// Fed in pieces, as a member stream would be; a first piece below 17 bytes gives a stored
// stream.
std::vector<std::uint8_t> CBigFileWriter::Compress(std::span<const std::uint8_t> data)
{
    constexpr std::size_t Piece = 65536;
    StreamSink sink;
    CBigFileCodec codec;
    codec.Create(CBigFileCodec::Version);
    codec.SetCallbacks(&StreamSink::Next, &StreamSink::Rewind, std::uint32_t(sink.block.size()), &sink);
    codec.Open(0);
    for (std::size_t at = 0; at < data.size(); at += Piece)
        codec.Write(data.data() + at, std::uint32_t(std::min(Piece, data.size() - at)));
    codec.Close();
    // sink.out is a member of a local, not a local itself, so without std::move it would be
    // copied.
    return std::move(sink.out);
}

CBigFileWriter::Node& CBigFileWriter::Folder(std::string_view path)
{
    Node* folder = &m_root;
    for (std::string_view part : SplitParts(path)) {
        // Only folders match, so a file of the same name does not stand in for a folder.
        auto it = std::find_if(folder->children.begin(), folder->children.end(),
                               [&](const Node& n) { return n.folder && n.name == part; });
        if (it == folder->children.end()) {
            folder->children.push_back(Node(std::string(part), true));
            // push_back may move the children, which ends the old iterator.
            it = folder->children.end() - 1;
        }
        folder = &*it;
    }
    return *folder;
}

void CBigFileWriter::AddFolder(std::string_view path) { Folder(path); }

void CBigFileWriter::AddFile(std::string_view path, std::span<const std::uint8_t> data, Storage storage)
{
    // "a/b/c.txt" becomes the file c.txt in folder a/b; a path with no separator goes into the
    // root.
    std::size_t cut = path.find_last_of("\\/");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    Node& folder = Folder(cut == std::string_view::npos ? std::string_view() : path.substr(0, cut));
    Node file(std::string(name), false);
    // The size before compression; the length of the stored bytes is not written to the directory.
    file.size = std::uint32_t(data.size());
    file.compressed = storage == Storage::Compressed;
    file.bytes = file.compressed ? Compress(data) : std::vector<std::uint8_t>(data.begin(), data.end());
    folder.children.push_back(std::move(file));
}

void CBigFileWriter::AddFile(std::string_view path, std::string_view text, Storage storage)
{
    AddFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), storage);
}

bool CBigFileWriter::AddTree(const std::string& folder, Storage storage)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Folders are added during the walk, so empty ones are kept too, and ahead of the files
        // added later.
        if (it->is_directory())
            AddFolder(fs::relative(it->path(), folder).generic_string());
        else if (it->is_regular_file())
            files.push_back(it->path());
    }
    if (error)
        return false;
    // The walk gives entries in no specified order; sorting settles the order of the files within
    // their folders.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        if (!in.good() && !in.eof())
            return false;
        AddFile(fs::relative(path, folder).generic_string(), data, storage);
    }
    return true;
}

void CBigFileWriter::WriteFolder(const Node& folder, std::vector<std::uint8_t>& directory,
                                 std::vector<std::uint8_t>& data) const
{
    ByteWriter out(directory);
    out.U32(std::uint32_t(folder.children.size()));
    for (const Node& child : folder.children) {
        out.U32(std::uint32_t(child.name.size()));
        out.Text(child.name);
        out.U32(child.folder ? FolderFlag : FileFlag);
        if (child.folder) {
            WriteFolder(child, directory, data);
            continue;
        }
        out.U32(child.size);
        out.U32(child.compressed ? 1 : 0);
        // Taken before the bytes are appended, so it is where they start: files of 10 and 5 bytes
        // get offsets 0 and 10.
        out.U32(std::uint32_t(data.size()));
        ByteWriter(data).Bytes(child.bytes);
    }
}

std::vector<std::uint8_t> CBigFileWriter::Build(Layout* layout) const
{
    std::vector<std::uint8_t> archive(Signature, Signature + 16);
    std::uint32_t folders = 0;
    std::uint32_t files = 0;
    // A lambda cannot name itself, so it receives itself as self to recurse. The root is not
    // counted.
    auto count = [&](auto& self, const Node& folder) -> void {
        for (const Node& child : folder.children) {
            if (child.folder) {
                ++folders;
                self(self, child);
            } else {
                ++files;
            }
        }
    };
    count(count, m_root);
    std::vector<std::uint8_t> directory;
    std::vector<std::uint8_t> data;
    WriteFolder(m_root, directory, data);
    // The header is 16 signature bytes and four 32-bit numbers. With nothing added, the directory
    // is just the root's child count of 4 bytes, and the data starts at 36.
    Layout where{HeaderSize, HeaderSize + std::uint32_t(directory.size())};
    ByteWriter out(archive);
    out.U32(folders);
    out.U32(files);
    out.U32(where.directoryOffset);
    out.U32(where.dataBase);
    out.Bytes(directory);
    out.Bytes(data);
    if (layout)
        *layout = where;
    return archive;
}

bool CBigFileWriter::Save(const std::string& path) const
{
    std::vector<std::uint8_t> archive = Build();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    return bool(out);
}
