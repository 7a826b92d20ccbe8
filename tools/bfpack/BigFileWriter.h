#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Builds ".bf" archives: the 32-byte header, the directory depth first, then the members'
// bytes, each stored or as a stream of the archive codec's writer. It writes what it is
// given, duplicate names included, so tests can also make archives the reader must refuse.
class CBigFileWriter {
public:
    enum class Storage { Stored, Compressed };

    // Where the parts of a built archive lie, for tests that damage them.
    struct Layout {
        std::uint32_t directoryOffset = 0;
        std::uint32_t dataBase = 0;
    };

    // path: folder names and the file's name separated by '\\' or '/'; folders are made as
    // needed.
    void AddFile(std::string_view path, std::span<const std::uint8_t> data, Storage storage);
    void AddFile(std::string_view path, std::string_view text, Storage storage);
    void AddFolder(std::string_view path);
    // Adds every file below folder under its relative path; false when it cannot be read.
    bool AddTree(const std::string& folder, Storage storage);

    std::vector<std::uint8_t> Build(Layout* layout = nullptr) const;
    bool Save(const std::string& path) const;

    // A member's bytes as the archive holds them when compressed.
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data);

private:
    struct Node {
        Node(std::string nodeName, bool isFolder) : name(std::move(nodeName)), folder(isFolder) {}
        std::string name;
        bool folder = false;
        std::vector<Node> children;
        std::vector<std::uint8_t> bytes; // as stored in the archive
        std::uint32_t size = 0;
        bool compressed = false;
    };

    Node& Folder(std::string_view path);
    void WriteFolder(const Node& folder, std::vector<std::uint8_t>& directory, std::vector<std::uint8_t>& data) const;

    Node m_root{std::string(), true};
};
