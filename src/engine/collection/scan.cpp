#include "engine/collection/scan.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "engine/convert/smd.h"
#include "engine/rom/digest.h"
#include "engine/rom/load_image.h"

namespace vantorel::collection {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSource = "vantorel.collection.scan";
// Small enough for the CRC32 and SHA-1 passes over a chunk to find it still in the cache,
// large enough that a system call per chunk costs nothing. A whole number of SMD blocks.
constexpr std::size_t kChunk = 8 * convert::kSmdBlockSize;

Error readError(const fs::path& path, int errnum) {
    const std::string why = systemErrorText(errnum);
    return Error(ErrorCategory::File, file_error::kCannotRead, kSource, why, {path.string(), why});
}

Error shortSmd(std::size_t blocks, std::size_t held) {
    return Error(ErrorCategory::Format, convert::kErrTruncatedSource, convert::kSmd2BinSource,
                 "the SMD header states " + std::to_string(blocks) + " blocks but the file holds " +
                     std::to_string(held),
                 {std::to_string(blocks), std::to_string(held)});
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Fills `out` unless the file ends first; gives the bytes read, or -errno.
long long readFull(int fd, std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -static_cast<long long>(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

// CRC32 (libdeflate's, folded with the carry-less multiply) and SHA-1 of a stream.
class ImageHash {
public:
    static Result<ImageHash> start() {
        auto sha1 = rom::Sha1Stream::start();
        if (!sha1) return sha1.error();
        return ImageHash(std::move(sha1.value()));
    }
    void update(std::span<const std::uint8_t> data) {
        crc_ = libdeflate_crc32(crc_, data.data(), data.size());
        sha1_.update(data);
        size_ += data.size();
    }
    Result<void> finishInto(ScannedImage& image) {
        auto digest = sha1_.finish();
        if (!digest) return digest.error();
        image.sha1 = digest.value();
        image.crc32 = crc_;
        image.size = size_;
        return Done{};
    }

private:
    explicit ImageHash(rom::Sha1Stream sha1) : sha1_(std::move(sha1)) {}
    rom::Sha1Stream sha1_;
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
};

// Memory one thread keeps from file to file.
struct Buffers {
    Bytes chunk;
    Bytes plain;
};

Result<void> hashInMemory(std::span<const std::uint8_t> data, ScannedImage& image, Buffers& buffers) {
    image.layout = rom::detectLayout(data);
    std::span<const std::uint8_t> plain = data;
    if (image.layout == rom::Layout::Smd) {
        auto converted = convert::smdToBin(data, buffers.plain);
        if (!converted) return converted.error();
        plain = converted.value();
    }
    auto hash = ImageHash::start();
    if (!hash) return hash.error();
    for (std::size_t at = 0; at < plain.size(); at += kChunk)
        hash.value().update(plain.subspan(at, std::min(kChunk, plain.size() - at)));
    return hash.value().finishInto(image);
}

void scanArchive(const fs::path& path, archive::Kind kind, Buffers& buffers, Scan& out) {
    const archive::Source source{path, {}};
    auto entries = archive::listEntries(source);
    if (!entries) {
        out.failures.push_back({path, std::nullopt, entries.error()});
        return;
    }
    std::vector<std::string> names = rom::imageCandidates(entries.value(), kind);
    if (names.empty())
        for (const archive::Entry& e : entries.value()) names.push_back(e.name);
    const std::set<std::string> wanted(names.begin(), names.end());
    // One pass over the archive: a solid 7z of many images is unpacked once.
    auto read = archive::readEntries(
        source, [&](const std::string& name) { return wanted.count(name) != 0; },
        [&](const std::string& name, Result<Bytes> bytes) {
            if (!bytes) {
                out.failures.push_back({path, name, bytes.error()});
                return;
            }
            ScannedImage image;
            image.path = path;
            image.entry = name;
            image.archive = kind;
            image.imagesInFile = names.size();
            if (auto hashed = hashInMemory(bytes.value(), image, buffers); !hashed) {
                out.failures.push_back({path, name, hashed.error()});
                return;
            }
            out.images.push_back(std::move(image));
        });
    if (!read) out.failures.push_back({path, std::nullopt, read.error()});
}

// A file that is no archive, read in chunks: SMD blocks are joined one by one on the way.
Result<void> scanPlain(int fd, std::uint64_t fileSize, std::span<const std::uint8_t> head,
                       ScannedImage& image, Buffers& buffers) {
    auto hash = ImageHash::start();
    if (!hash) return hash.error();
    image.layout = rom::isSmdLayout(head, fileSize) ? rom::Layout::Smd : rom::Layout::Bin;
    std::uint8_t* chunk = buffers.chunk.data();
    if (image.layout == rom::Layout::Bin) {
        hash.value().update(head);
        for (;;) {
            const long long n = readFull(fd, chunk, kChunk);
            if (n < 0) return readError(image.path, static_cast<int>(-n));
            if (n == 0) break;
            hash.value().update({chunk, static_cast<std::size_t>(n)});
        }
        return hash.value().finishInto(image);
    }
    // The header states the blocks and is trusted over the size, as converting trusts it.
    const std::size_t held =
        static_cast<std::size_t>((fileSize - convert::kSmdHeaderSize) / convert::kSmdBlockSize);
    const std::size_t blocks = head[0] != 0 ? head[0] : held;
    if (blocks > held) return shortSmd(blocks, held);
    if (::lseek(fd, static_cast<off_t>(convert::kSmdHeaderSize), SEEK_SET) < 0)
        return readError(image.path, errno);
    std::uint8_t* plain = buffers.plain.data();
    for (std::size_t b = 0; b < blocks;) {
        const std::size_t now = std::min<std::size_t>(blocks - b, kChunk / convert::kSmdBlockSize);
        const std::size_t want = now * convert::kSmdBlockSize;
        const long long n = readFull(fd, chunk, want);
        if (n < 0) return readError(image.path, static_cast<int>(-n));
        // Shorter than it was a moment ago: the file changed while being read.
        if (static_cast<std::size_t>(n) != want)
            return shortSmd(blocks, b + static_cast<std::size_t>(n) / convert::kSmdBlockSize);
        for (std::size_t i = 0; i < now; ++i)
            convert::joinBlock(chunk + i * convert::kSmdBlockSize, plain + i * convert::kSmdBlockSize);
        hash.value().update({plain, want});
        b += now;
    }
    return hash.value().finishInto(image);
}

void scanOne(const fs::path& path, Buffers& buffers, Scan& out) {
    if (buffers.chunk.size() < kChunk) buffers.chunk.resize(kChunk);
    if (buffers.plain.size() < kChunk) buffers.plain.resize(kChunk);
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        out.failures.push_back({path, std::nullopt, readError(path, errno)});
        return;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        out.failures.push_back({path, std::nullopt, readError(path, errno)});
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        out.failures.push_back({path, std::nullopt,
                                Error(ErrorCategory::File, file_error::kNotRegularFile, kSource,
                                      "\"" + path.string() + "\" is not a regular file", {path.string()})});
        return;
    }
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const long long n = readFull(fd.get(), buffers.chunk.data(), convert::kSmdHeaderSize);
    if (n < 0) {
        out.failures.push_back({path, std::nullopt, readError(path, static_cast<int>(-n))});
        return;
    }
    const std::span<const std::uint8_t> head(buffers.chunk.data(), static_cast<std::size_t>(n));
    if (const archive::Kind kind = archive::kindOf(head); kind != archive::Kind::None) {
        scanArchive(path, kind, buffers, out);
        return;
    }
    // The head is hashed from its own copy: the chunk buffer is read into next.
    Bytes headCopy(head.begin(), head.end());
    ScannedImage image;
    image.path = path;
    if (auto hashed = scanPlain(fd.get(), static_cast<std::uint64_t>(st.st_size), headCopy, image, buffers);
        !hashed) {
        out.failures.push_back({path, std::nullopt, hashed.error()});
        return;
    }
    out.images.push_back(std::move(image));
}

void walk(const fs::path& folder, FileList& out) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        out.failures.push_back({folder, std::nullopt, readError(folder, ec.value())});
        return;
    }
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& e = *it;
        std::error_code kindError;
        if (e.is_symlink(kindError)) {
            // A link to a folder is left alone; one to a file is read as that file.
            if (e.is_regular_file(kindError)) files.push_back(e.path());
            continue;
        }
        if (e.is_directory(kindError))
            folders.push_back(e.path());
        else if (e.is_regular_file(kindError))
            files.push_back(e.path());
    }
    if (ec) out.failures.push_back({folder, std::nullopt, readError(folder, ec.value())});
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    // Files before subfolders, so a folder's own images are listed together.
    out.files.insert(out.files.end(), files.begin(), files.end());
    for (const fs::path& sub : folders) walk(sub, out);
}

}  // namespace

FileList collectFiles(const std::vector<fs::path>& roots) {
    FileList out;
    for (const fs::path& root : roots) {
        std::error_code ec;
        const fs::file_status status = fs::status(root, ec);
        if (ec || !fs::exists(status)) {
            out.failures.push_back({root, std::nullopt, readError(root, ec ? ec.value() : ENOENT)});
            continue;
        }
        // A folder named on the command line is walked even through a link: the user chose it.
        if (fs::is_directory(status))
            walk(root, out);
        else
            out.files.push_back(root);
    }
    return out;
}

Scan scanFile(const fs::path& file) {
    Buffers buffers;
    Scan out;
    scanOne(file, buffers, out);
    return out;
}

Result<Scan> scanFiles(const std::vector<fs::path>& files, const ProgressFn& progress, unsigned threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(files.size(), 1)));
    std::vector<Scan> each(files.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t done = 0;

    const auto work = [&] {
        Buffers buffers;
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            const std::size_t i = next.fetch_add(1);
            if (i >= files.size()) return;
            scanOne(files[i], buffers, each[i]);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ++done;
            }
            changed.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    // Progress is told on the caller's thread, so a front end never hears from a worker.
    const auto total = static_cast<std::int64_t>(files.size());
    std::int64_t told = -1;
    bool stopped = false;
    std::thread own;
    if (threads >= 1) own = std::thread(work);
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return static_cast<std::int64_t>(done) != told; });
            const auto now = static_cast<std::int64_t>(done);
            told = now;
            lock.unlock();
            if (!keepGoing(progress, now, total)) {
                stopped = true;
                stop = true;
            }
            lock.lock();
            if (stopped || done == files.size()) break;
        }
    }
    own.join();
    for (std::thread& t : pool) t.join();
    if (stopped && told < total) return stoppedError(kSource, told, total);

    Scan out;
    for (Scan& s : each) {
        for (ScannedImage& image : s.images) out.images.push_back(std::move(image));
        for (ScanFailure& failure : s.failures) out.failures.push_back(std::move(failure));
    }
    return out;
}

}  // namespace vantorel::collection
