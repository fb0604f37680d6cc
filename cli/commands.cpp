#include "cli/commands.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <ostream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "analysis/estimate_text.h"
#include "cli/carrier.h"
#include "cli/deferred_interrupts.h"
#include "cli/encryption_choice.h"
#include "cli/pixel_limit.h"
#include "cli/reporter.h"
#include "platform/atomic_file.h"
#include "protect/key_material.h"

#ifndef VK_VERSION
#define VK_VERSION "unknown"
#endif

namespace vk::cli {

namespace {

// A file opened for reading, closed with the object. Only regular files and block
// devices (a floppy drive), whose sizes are known: a folder has no bytes, and a
// device such as /dev/zero would be read until memory ran out.
class InputFile {
public:
    static std::optional<InputFile> Open(const std::string& path) {
        InputFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat info {};
        if (file.m_fd < 0 || ::fstat(file.m_fd, &info) != 0) {
            return std::nullopt;
        }
        if (S_ISREG(info.st_mode)) {
            file.m_size = static_cast<std::uint64_t>(info.st_size);
        } else if (S_ISBLK(info.st_mode)) {
            const off_t end = ::lseek(file.m_fd, 0, SEEK_END);
            if (end < 0 || ::lseek(file.m_fd, 0, SEEK_SET) != 0) {
                return std::nullopt;
            }
            file.m_size = static_cast<std::uint64_t>(end);
        } else {
            return std::nullopt;
        }
        return file;
    }
    InputFile(InputFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size) {}
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    std::uint64_t size() const { return m_size; }

    // The whole file, read straight into a container of the caller's kind (wiped
    // memory for the file to hide); nothing when it shrank or a read failed.
    template <class Bytes = std::vector<std::uint8_t>>
    std::optional<Bytes> ReadAll() {
        Bytes bytes(static_cast<std::size_t>(m_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(m_fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return std::nullopt;
            }
            got += static_cast<std::size_t>(n);
        }
        return bytes;
    }

private:
    explicit InputFile(int fd) : m_fd(fd) {}
    int m_fd;
    std::uint64_t m_size = 0;
};

std::string TextOf(const ProgramStrings& strings, int number) {
    const std::string* text = strings.find(number);
    return text != nullptr ? *text : std::string();
}

// The carrier in `path`, loaded; null after a message.
std::unique_ptr<Carrier> LoadCarrier(const std::string& path, Reporter& reporter,
                                     Carrier::Use use = Carrier::Use::Read) {
    auto file = InputFile::Open(path);
    const auto bytes = file ? file->ReadAll() : std::nullopt;
    if (!bytes) {
        reporter.Message("Cannot open " + path + ".");
        return nullptr;
    }
    std::unique_ptr<Carrier> carrier = MakeCarrierFor(*bytes);
    if (!carrier) {
        reporter.Message(path + " is not a carrier veilkit knows (BMP or GIF picture, WAV, FLAC, AIFF or AU sound, FAT12 disk image).");
        return nullptr;
    }
    if (!carrier->LoadFrom(path, *bytes, use, reporter)) {
        return nullptr;
    }
    return carrier;
}

// Where to read more after a usage error.
std::string UsageHint(Verb verb) {
    return verb == Verb::None ? "Try 'veilkit --help'.\n" : "Try 'veilkit help " + std::string(VerbName(verb)) + "'.\n";
}

Reporter MakeReporter(const Options& options, const Console& console) {
    return Reporter(console.err, console.errIsTerminal && !options.quiet);
}

// Why OUT cannot take what a command writes, in a sentence; empty when it can.
std::string RefusedOutputText(const std::filesystem::path& out, const SaveRules& rules, std::string_view what) {
    switch (CheckSaveTarget(out, rules)) {
    case SaveRefusal::Folder:
        return out.string() + " is a folder; name a file for the " + std::string(what) + ".";
    case SaveRefusal::SpecialFile:
        return out.string() + " is a device, FIFO or socket; the " + std::string(what) + " is saved only to a file.";
    case SaveRefusal::None:
        break;
    }
    return {};
}

} // namespace

ExitCode RunInfo(const Options& options, Console& console) {
    Reporter reporter = MakeReporter(options, console);
    const auto carrier = LoadCarrier(options.operands.at(0), reporter);
    if (!carrier) {
        return ExitCode::Failure;
    }
    for (const auto& [key, value] : carrier->Info()) {
        console.out << key << ": " << value << '\n';
    }
    return ExitCode::Success;
}

ExitCode RunCapacity(const Options& options, Console& console) {
    Reporter reporter = MakeReporter(options, console);
    const auto carrier = LoadCarrier(options.operands.at(0), reporter);
    if (!carrier) {
        return ExitCode::Failure;
    }
    console.out << carrier->Capacity() << '\n';
    return ExitCode::Success;
}

ExitCode RunHide(const Options& options, Console& console) {
    Reporter reporter = MakeReporter(options, console);
    std::error_code ignored;
    const bool inPlace = !options.output || std::filesystem::equivalent(*options.output, options.operands.at(0), ignored);
    const auto carrier =
        LoadCarrier(options.operands.at(0), reporter, inPlace ? Carrier::Use::ChangeInPlace : Carrier::Use::Read);
    if (!carrier) {
        return ExitCode::Failure;
    }
    std::filesystem::path out;
    if (options.output) {
        out = *options.output;
    } else if (carrier->HidesInPlace()) {
        out = options.operands.at(0);
    } else {
        console.err << "veilkit: hide: -o OUT is required for pictures and sounds\n" << UsageHint(Verb::Hide);
        return ExitCode::Usage;
    }
    // Checked before anything is read or asked: a device or FIFO would lose its node.
    if (options.output) {
        if (const std::string refused = RefusedOutputText(out, SaveRules{}, "altered carrier"); !refused.empty()) {
            reporter.Message(refused);
            return ExitCode::Failure;
        }
    }
    auto file = InputFile::Open(options.operands.at(1));
    if (!file) {
        reporter.Message(TextOf(carrier->strings(), carrier->strings().openFailed));
        return ExitCode::Failure;
    }
    KeyMaterial keys;
    if (const ExitCode prepared = PrepareKeys(options, console, carrier->strings(), true, keys, reporter);
        prepared != ExitCode::Success) {
        return prepared;
    }
    // Too large even before padding: said without reading a file that may be far
    // larger than memory.
    if (file->size() > carrier->Capacity()) {
        reporter.Message(carrier->TooLargeText());
        return ExitCode::Failure;
    }
    const auto secret = file->ReadAll<SecureBytes>();
    if (!secret) {
        reporter.Message(TextOf(carrier->strings(), carrier->strings().openFailed));
        return ExitCode::Failure;
    }
    CarrierOptions carrierOptions = options.carrier;
    carrierOptions.quantize = EffectiveQuantizeOptions(options, console);
    carrierOptions.bitChange = EffectiveBitChange(options, console);
    return carrier->Hide(*secret, keys, out, carrierOptions, reporter) ? ExitCode::Success
                                                                                    : ExitCode::Failure;
}

ExitCode RunReveal(const Options& options, Console& console) {
    // The revealed file would replace the only copy of the carrier it came from.
    std::error_code ignored;
    if (*options.output != "-" && std::filesystem::equivalent(*options.output, options.operands.at(0), ignored)) {
        console.err << "veilkit: reveal: OUT is the carrier itself\n" << UsageHint(Verb::Reveal);
        return ExitCode::Usage;
    }
    Reporter reporter = MakeReporter(options, console);
    const auto carrier = LoadCarrier(options.operands.at(0), reporter);
    if (!carrier) {
        return ExitCode::Failure;
    }
    if (*options.output != "-") {
        if (const std::string refused = RefusedOutputText(*options.output, kRevealedFileRules, "revealed file");
            !refused.empty()) {
            reporter.Message(refused);
            return ExitCode::Failure;
        }
    }
    if (!carrier->CheckRevealable(reporter)) {
        return ExitCode::Failure;
    }
    KeyMaterial keys;
    if (const ExitCode prepared = PrepareKeys(options, console, carrier->strings(), false, keys, reporter);
        prepared != ExitCode::Success) {
        return prepared;
    }
    const std::optional<SecureBytes> hidden = carrier->Reveal(keys, reporter);
    if (!hidden) {
        return ExitCode::Failure;
    }
    reporter.EndProgress();
    const ProgramStrings& strings = carrier->strings();
    if (*options.output == "-") {
        console.out.write(reinterpret_cast<const char*>(hidden->data()), static_cast<std::streamsize>(hidden->size()));
        console.out.flush();
        if (!console.out) {
            reporter.Message(TextOf(strings, strings.writeFailed));
            return ExitCode::Failure;
        }
        return ExitCode::Success;
    }
    // Opening a FIFO waits for its reader, and Ctrl+C still ends that wait; a revealed
    // file has no name until commit(), so only the naming is held against interruption.
    AtomicFileWriter writer(*options.output, kRevealedFileRules);
    if (!writer.ok()) {
        reporter.Message(TextOf(strings, strings.createFailed));
        return ExitCode::Failure;
    }
    const DeferredInterrupts whileSaving;
    if (!writer.write(*hidden) || !writer.commit()) {
        reporter.Message(TextOf(strings, strings.writeFailed));
        return ExitCode::Failure;
    }
    return ExitCode::Success;
}

// A fill cannot tell a file hidden earlier from free space: without --keep it goes on only
// when told to, by --yes or by an answer typed on the terminal.
bool FillMayOverwrite(const Options& options, Console& console, Reporter& reporter) {
    if (options.carrier.keepHidden || options.carrier.yes) {
        return true;
    }
    const std::string& disk = options.operands.at(0);
    if (console.terminal == nullptr) {
        reporter.Message("fill overwrites any file hidden on " + disk +
                         " before; give --yes to fill it, or --keep to spare the file hidden there.");
        return false;
    }
    const auto answer = console.terminal->ReadLine("veilkit: fill overwrites any file hidden on " + disk +
                                                   " before (--keep spares one). Fill it? [y/N] ");
    return answer && (*answer == "y" || *answer == "Y" || *answer == "yes");
}

ExitCode RunFill(const Options& options, Console& console) {
    const bool keyOptions = options.encrypt || options.cipher || options.mode || options.trellBits ||
                            options.passphraseFile;
    if (keyOptions && !options.carrier.keepHidden) {
        console.err << "veilkit: fill: the encryption options name the file --keep spares; give --keep\n"
                    << UsageHint(Verb::Fill);
        return ExitCode::Usage;
    }
    Reporter reporter = MakeReporter(options, console);
    const auto carrier = LoadCarrier(options.operands.at(0), reporter, Carrier::Use::ChangeInPlace);
    if (!carrier) {
        return ExitCode::Failure;
    }
    if (!carrier->HidesInPlace()) {
        return carrier->Fill(options.operands.at(0), options.carrier, nullptr, reporter) ? ExitCode::Success
                                                                                          : ExitCode::Failure;
    }
    KeyMaterial keys;
    if (options.carrier.keepHidden) {
        if (const ExitCode prepared = PrepareKeys(options, console, carrier->strings(), false, keys, reporter);
            prepared != ExitCode::Success) {
            return prepared;
        }
    } else if (!FillMayOverwrite(options, console, reporter)) {
        return console.terminal == nullptr ? ExitCode::Usage : ExitCode::Failure;
    }
    return carrier->Fill(options.operands.at(0), options.carrier, options.carrier.keepHidden ? &keys : nullptr,
                         reporter)
               ? ExitCode::Success
               : ExitCode::Failure;
}

ExitCode RunAnalyse(const Options& options, Console& console) {
    Reporter reporter = MakeReporter(options, console);
    const auto carrier = LoadCarrier(options.operands.at(0), reporter);
    if (!carrier) {
        return ExitCode::Failure;
    }
    const auto estimate = carrier->Analyse();
    if (!estimate) {
        reporter.Message("Only pictures and sounds can be analysed.");
        return ExitCode::Failure;
    }
    console.out << (options.json ? analysis::JsonText(*estimate) : analysis::SummaryText(*estimate));
    return ExitCode::Success;
}

ExitCode RunVeilkit(std::span<const std::string> arguments, Console& console) {
    auto parsed = ParseArguments(arguments);
    if (!parsed) {
        const UsageError& error = parsed.error();
        console.err << "veilkit: " << error.text << "\n" << UsageHint(error.verb);
        return ExitCode::Usage;
    }
    const Options& options = *parsed;
    if (options.version) {
        console.out << "veilkit " << VK_VERSION << '\n';
        return ExitCode::Success;
    }
    if (options.help) {
        console.out << UsageText(options.verb);
        return ExitCode::Success;
    }
    if (options.verb != Verb::Fill && options.verb != Verb::None) {
        ApplyPixelLimit(options, console);
    }
    switch (options.verb) {
    case Verb::Info:
        return RunInfo(options, console);
    case Verb::Capacity:
        return RunCapacity(options, console);
    case Verb::Hide:
        return RunHide(options, console);
    case Verb::Reveal:
        return RunReveal(options, console);
    case Verb::Fill:
        return RunFill(options, console);
    case Verb::Analyse:
        return RunAnalyse(options, console);
    case Verb::None:
        break;
    }
    console.err << UsageText(Verb::None);
    return ExitCode::Usage;
}

} // namespace vk::cli
