#include <lzma.h>

#include "engine/patch/secondary.h"

namespace vantorel::patch {
namespace {

// Enough for the dictionary of xdelta3's strongest preset; a stream asking for more is no
// patch xdelta3 made, and is refused before liblzma allocates it.
constexpr std::uint64_t kMemoryLimit = 256u << 20;

class LzmaDecoder final : public SectionDecoder {
public:
    ~LzmaDecoder() override {
        if (started_) lzma_end(&stream_);
    }

    bool decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::string& why) override {
        if (failed_) {
            why = "an earlier section of its kind could not be unpacked";
            return false;
        }
        if (!started_) {
            if (lzma_stream_decoder(&stream_, kMemoryLimit, 0) != LZMA_OK) {
                why = "the LZMA decoder cannot start";
                return fail();
            }
            started_ = true;
        }
        stream_.next_in = in.data();
        stream_.avail_in = in.size();
        stream_.next_out = out.data();
        stream_.avail_out = out.size();
        while (stream_.avail_out != 0) {
            const std::size_t before = stream_.avail_in + stream_.avail_out;
            const lzma_ret ret = lzma_code(&stream_, LZMA_RUN);
            if (ret == LZMA_STREAM_END) {
                why = "its LZMA stream ends before the section does";
                return fail();
            }
            if (ret == LZMA_MEMLIMIT_ERROR) {
                why = "its LZMA stream needs more memory than a patch may ask for";
                return fail();
            }
            if (ret != LZMA_OK) {
                why = ret == LZMA_BUF_ERROR ? "its LZMA stream ends inside the section"
                                            : "its LZMA stream is damaged";
                return fail();
            }
            if (stream_.avail_in + stream_.avail_out == before) {
                why = "its LZMA stream ends inside the section";
                return fail();
            }
        }
        return true;
    }

private:
    bool fail() {
        failed_ = true;
        return false;
    }

    lzma_stream stream_ = LZMA_STREAM_INIT;
    bool started_ = false;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<SectionDecoder> makeLzmaDecoder() {
    return std::make_unique<LzmaDecoder>();
}

}  // namespace vantorel::patch
