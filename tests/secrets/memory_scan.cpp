// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/secrets/memory_scan.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vk::secrets {
namespace {

struct Region {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    std::string line;
};

std::vector<Region> WritableRegions() {
    std::vector<Region> regions;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms;
        fields >> range >> perms;
        if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w' || line.find("[vvar]") != std::string::npos) {
            continue;
        }
        Region region;
        std::sscanf(range.c_str(), "%lx-%lx", &region.begin, &region.end);
        region.line = line;
        regions.push_back(region);
    }
    return regions;
}

bool MatchesAt(const std::uint8_t* at, const MaskedNeedle& needle) {
    for (std::size_t k = 0; k < needle.masked.size(); ++k) {
        if (at[k] != static_cast<std::uint8_t>(needle.masked[k] ^ kMask)) {
            return false;
        }
    }
    return true;
}

// A private buffer outside the heap, so the copies it holds are never scanned themselves.
class ScanBuffer {
public:
    explicit ScanBuffer(std::size_t size) : m_size(size) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_data = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
    }
    ~ScanBuffer() {
        if (m_data != nullptr) {
            std::memset(m_data, 0, m_size);
            ::munmap(m_data, m_size);
        }
    }
    ScanBuffer(const ScanBuffer&) = delete;
    ScanBuffer& operator=(const ScanBuffer&) = delete;
    std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::uintptr_t begin() const { return reinterpret_cast<std::uintptr_t>(m_data); }
    std::uintptr_t end() const { return begin() + m_size; }

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size;
};

} // namespace

std::vector<Sighting> ScanWritableMemory(const std::vector<MaskedNeedle>& needles) {
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t longest = 1;
    for (const MaskedNeedle& needle : needles) {
        longest = std::max(longest, needle.masked.size());
    }
    ScanBuffer buffer(kChunk + longest);
    std::vector<Sighting> sightings;
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (buffer.data() == nullptr || mem < 0) {
        sightings.push_back({"(scan)", "cannot read /proc/self/mem"});
        return sightings;
    }
    for (const Region& region : WritableRegions()) {
        if (region.begin < buffer.end() && buffer.begin() < region.end) {
            continue;
        }
        for (std::uintptr_t at = region.begin; at < region.end; at += kChunk) {
            const std::size_t want = std::min<std::size_t>(kChunk + longest - 1, region.end - at);
            const ssize_t got = ::pread(mem, buffer.data(), want, static_cast<off_t>(at));
            if (got <= 0) {
                break;
            }
            const std::size_t n = static_cast<std::size_t>(got);
            for (const MaskedNeedle& needle : needles) {
                const std::size_t size = needle.masked.size();
                for (std::size_t i = 0; i + size <= n && i < kChunk; ++i) {
                    if (MatchesAt(buffer.data() + i, needle)) {
                        sightings.push_back({needle.name, region.line, at + i});
                        break;
                    }
                }
            }
        }
    }
    ::close(mem);
    return sightings;
}

} // namespace vk::secrets
