#pragma once

#include <fstream>
#include <string>

namespace TestSupport {

// Another program scribbles over an SQLite file's pages past its first few: an open connection
// then fails its reads of them.
inline void scribbleOverPages(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[18] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const std::streamoff pageSize = (header[16] << 8) | header[17];
    file.seekp(pageSize * 4);
    const std::string garbage(std::size_t(pageSize) * 40, '\x5a');
    file.write(garbage.data(), std::streamsize(garbage.size()));
}

}  // namespace TestSupport
