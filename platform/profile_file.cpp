// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/profile_file.h"

#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace {

// Larger than any settings file could honestly be; a bigger one is left alone.
constexpr std::size_t kMaxProfileBytes = 16 * 1024 * 1024;

// Returns a view into the caller's text, so it lives only as long as that text. Newlines are not
// blanks here; Parse has already split them off.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Folds ASCII letters only, whatever the locale, so bytes of UTF-8 letters outside ASCII must
// match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    // Text after the bracket is ignored, and without a closing bracket find gives npos and the
    // whole rest is the name: "[ Main ] x" and "[Main" both name "Main".
    line.remove_prefix(1);
    const auto close = line.find(']');
    return Trim(line.substr(0, close));
}

// Both views point into the line that was parsed and die when its content changes.
struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';') {
        return std::nullopt;
    }
    // Splits at the first equals sign, so "a = b=c" gives key "a" and value "b=c". A line without
    // one is no key line and is kept only as text.
    const auto eq = trimmed.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{Trim(trimmed.substr(0, eq)), Trim(trimmed.substr(eq + 1))};
}

// An advisory lock on a file beside the profile, released on destruction.
class ProfileLock {
public:
    // A shared lock creates nothing: with no lock file there is no writer to wait for
    // (a writer makes it first), and a reader needs none to see a whole file, since
    // saves replace the file by rename.
    ProfileLock(const std::filesystem::path& profile, int operation) {
        // The lock sits on a separate file because a save replaces the profile by rename: a lock
        // on the profile itself would stay with the old file and not hold back a program that
        // opens the new one.
        const std::filesystem::path lockPath = profile.string() + ".lock";
        const bool reading = operation == LOCK_SH;
        m_fd = ::open(lockPath.c_str(), (reading ? O_RDONLY : O_RDWR | O_CREAT) | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            return;
        }
        // Waits until the lock is granted; a signal merely restarts the wait. Any other error
        // leaves m_fd at -1, which held() reports.
        while (::flock(m_fd, operation) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~ProfileLock() {
        if (m_fd >= 0) {
            ::close(m_fd); // drops the lock
        }
    }
    // A copy would close the same descriptor twice and drop the lock while the other object still
    // counts on it.
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    // Update must stop when this is false; Read goes on without a lock.
    bool held() const noexcept { return m_fd >= 0; }

private:
    int m_fd = -1;
};

std::string KeyValueLine(std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += value;
    return line;
}

// Missing and Failed are kept apart for Update: a missing file may be created, but one that failed
// to read must not be overwritten.
enum class ReadOutcome { Read, Missing, Failed };

// Fills `out` with the whole file or leaves it empty, never with a part.
ReadOutcome ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    char buffer[8192];
    ReadOutcome outcome = ReadOutcome::Read;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            outcome = ReadOutcome::Failed;
            break;
        }
        if (n == 0) {
            break;
        }
        // Tested before appending, so a file of exactly kMaxProfileBytes passes and one byte more
        // fails.
        if (out.size() + static_cast<std::size_t>(n) > kMaxProfileBytes) {
            outcome = ReadOutcome::Failed;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (outcome != ReadOutcome::Read) {
        out.clear();
    }
    return outcome;
}

// A settings file kept as a link elsewhere (a dotfiles folder) is written where
// the link points, so the link survives the rename.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        // If the link cannot be resolved, the path itself is returned.
        auto resolved = std::filesystem::canonical(path, ec);
        if (!ec) {
            return resolved;
        }
    }
    return path;
}

} // namespace

// Splits the text so that text() can join it back byte for byte, which Update relies on to see
// whether an edit changed anything. "a\r\nb" becomes {"a", "\r\n"} and {"b", ""}; mixed line ends
// in one file survive because each line keeps its own.
ProfileDocument ProfileDocument::Parse(std::string_view text) {
    ProfileDocument document;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view content = text.substr(0, nl);
        std::string_view end;
        if (nl == std::string_view::npos) {
            text = {};
        } else {
            end = "\n";
            if (!content.empty() && content.back() == '\r') {
                content.remove_suffix(1);
                end = "\r\n";
            }
            text.remove_prefix(nl + 1);
        }
        document.m_lines.push_back(Line{std::string(content), std::string(end)});
    }
    return document;
}

std::string ProfileDocument::text() const {
    std::string out;
    for (const auto& line : m_lines) {
        out += line.content;
        out += line.end;
    }
    return out;
}

// Gives the index of the first matching header. A later section of the same name is never looked
// into, neither for reading nor for writing.
std::optional<std::size_t> ProfileDocument::findSection(std::string_view section) const {
    const std::string_view wanted = Trim(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = SectionName(m_lines[i].content);
        if (name && EqualNoCase(*name, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

// Stops at the next header of any name, or at the number of lines for the last section.
std::size_t ProfileDocument::sectionEnd(std::size_t header) const {
    std::size_t end = header + 1;
    while (end < m_lines.size() && !SectionName(m_lines[end].content)) {
        ++end;
    }
    return end;
}

// `header` must be an index from findSection. Lines above the first header belong to no section
// and so are never found.
std::optional<std::size_t> ProfileDocument::findKey(std::size_t header, std::string_view key) const {
    const std::string_view wanted = Trim(key);
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const auto parsed = ParseKeyLine(m_lines[i].content);
        if (parsed && EqualNoCase(parsed->key, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

std::string ProfileDocument::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                       std::size_t bufferSize) const {
    // The default gets its blanks trimmed but keeps its quotes; only a value found in the file
    // loses them.
    std::string_view value = Trim(defaultValue);
    if (const auto header = findSection(section)) {
        if (const auto index = findKey(*header, key)) {
            value = ParseKeyLine(m_lines[*index].content)->value;
            // The size test keeps a lone quote character from counting as both the opening and the
            // closing one.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
        }
    }
    // One place is set aside for the terminating zero of a fixed buffer: 256 leaves 255
    // characters. A size of 0 gives an empty string instead of wrapping round to a huge length.
    const std::size_t room = bufferSize == 0 ? 0 : bufferSize - 1;
    return std::string(value.substr(0, room));
}

// The first line end found decides for added lines, so a file with "\r\n" keeps that style; an
// empty document gets "\n".
std::string ProfileDocument::newlineStyle() const {
    for (const auto& line : m_lines) {
        if (!line.end.empty()) {
            return line.end;
        }
    }
    return "\n";
}

void ProfileDocument::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string newline = newlineStyle();
    const std::string keyText(Trim(key));
    const auto header = findSection(section);
    if (!header) {
        // A last line without a line end must get one first, or the new header would be joined to
        // it in text().
        if (!m_lines.empty() && m_lines.back().end.empty()) {
            m_lines.back().end = newline;
        }
        std::string headerLine(1, '[');
        headerLine += Trim(section);
        headerLine += ']';
        m_lines.push_back({std::move(headerLine), newline});
        m_lines.push_back({KeyValueLine(keyText, value), newline});
        return;
    }
    if (const auto index = findKey(*header, key)) {
        // Rewritten in place under the spelling the file already uses.
        const std::string existingKey(ParseKeyLine(m_lines[*index].content)->key);
        // Only the content changes, not the line end. Blanks around the old key and value go: "
        // Size = 3" set to 4 becomes "Size=4".
        m_lines[*index].content = KeyValueLine(existingKey, value);
        return;
    }
    // After the section's last non-blank line, before blanks that separate it from the next.
    std::size_t at = sectionEnd(*header);
    // For "[A]", "x=1", "", "[B]" the section ends at 3 and `at` steps back to 2, so the key lands
    // right under "x=1". The bound stops at the line after the header, so a key is never put above
    // its own section.
    while (at > *header + 1 && Trim(m_lines[at - 1].content).empty()) {
        --at;
    }
    if (m_lines[at - 1].end.empty()) {
        m_lines[at - 1].end = newline;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line{KeyValueLine(keyText, value), newline});
}

ProfileFile::ProfileFile(std::filesystem::path path) : m_path(std::move(path)) {}

ProfileDocument ProfileFile::Read() const {
    const ProfileLock lock(m_path, LOCK_SH);
    std::string text;
    // The outcome is not needed: on failure the text is empty and the defaults apply.
    ReadWholeFile(m_path, text);
    return ProfileDocument::Parse(text);
}

bool ProfileFile::Update(const std::function<void(ProfileDocument&)>& edit) const {
    // The folder is made when something is first saved, never by reading.
    const std::filesystem::path folder = m_path.parent_path();
    // The folder must exist before the lock is taken, since the lock file is created in it. Errors
    // are not checked here: mkdir fails harmlessly when the folder is there, and a folder that
    // could not be made shows up as a lock that is not held.
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder.parent_path(), ec);
        ::mkdir(folder.c_str(), 0700); // private to the user when it is new
    }
    // Held until the function returns, so reading, editing and writing are one step to other
    // programs using this lock. `edit` runs inside it and must not call Update on the same file,
    // which would wait for this lock forever.
    const ProfileLock lock(m_path, LOCK_EX);
    if (!lock.held()) {
        return false;
    }
    std::string before;
    if (ReadWholeFile(m_path, before) == ReadOutcome::Failed) {
        return false; // never replace a file we could not read in full
    }
    ProfileDocument document = ProfileDocument::Parse(before);
    edit(document);
    const std::string after = document.text();
    // Also skips the write when an edit sets a value the file already holds in the same form.
    if (after == before) {
        return true; // nothing to change, or nothing to create
    }
    return WriteFileAtomically(WriteTarget(m_path),
                               std::span(reinterpret_cast<const std::uint8_t*>(after.data()), after.size()));
}

std::string ProfileFile::GetPrivateProfileString(std::string_view section, std::string_view key,
                                                 std::string_view defaultValue, std::size_t bufferSize) const {
    // Each call reads and parses the file again; to get several values from one state of the file,
    // call Read once and ask the document.
    return Read().GetString(section, key, defaultValue, bufferSize);
}

bool ProfileFile::WritePrivateProfileString(std::string_view section, std::string_view key,
                                            std::string_view value) const {
    return Update([&](ProfileDocument& document) { document.WriteString(section, key, value); });
}

std::filesystem::path SettingsFilePath() {
    std::filesystem::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative path is ignored, here and for HOME, since it would make the settings depend on
    // the current folder.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            // Without a usable HOME the user database gives the home folder, and /tmp is the last
            // resort when it has no entry for the user.
            const passwd* entry = ::getpwuid(::getuid());
            home = entry != nullptr ? entry->pw_dir : "/tmp";
        }
        base = std::filesystem::path(home) / ".config";
    }
    return base / "veilkit" / "VEILKIT.INI";
}

} // namespace vk
