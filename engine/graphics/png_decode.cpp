// PNG decoding: the file and its chunk stream are read here and the image data
// is inflated whole by libdeflate, straight into the picture's own memory
// where the rows allow; png_rows.cpp turns the inflated rows into pixels (row
// filters, every colour type and bit depth, Adam7 interlacing).
// Hostile files are refused with a reason: the size is checked from the header
// before pixel memory is allocated, every chunk must fit in the bytes there
// are, and the inflated data must be exactly what the header promises.
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/graphics/image.h"
#include "engine/graphics/png_rows.h"

namespace engine {
namespace {

using png::be16;
using png::be32;
using png::Header;
using png::kGray;
using png::kGrayAlpha;
using png::kPalette;
using png::kRgb;
using png::kRgba;

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;  // PNG's own limit
// Far more than any picture within the pixel caps needs; larger files are refused unread.
constexpr size_t kMaxFileBytes = 64u * 1024 * 1024;
// Scratch buffers up to this size are kept for the next decode; larger ones go back at once.
constexpr size_t kKeptScratchBytes = 4u * 1024 * 1024;

constexpr uint32_t chunkType(const char (&name)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8 | static_cast<uint8_t>(name[3]);
}
constexpr uint32_t kIHDR = chunkType("IHDR"), kPLTE = chunkType("PLTE"), kIDAT = chunkType("IDAT"),
                   kIEND = chunkType("IEND"), kTRNS = chunkType("tRNS");

// Buffers a thread reuses from one decode to the next: the file's bytes, image
// data split over several chunks, and rows that cannot be inflated in place.
struct Scratch {
    PixelBytes file;
    PixelBytes data;
    PixelBytes rows;
    libdeflate_decompressor* inflater = nullptr;
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { libdeflate_free_decompressor(inflater); }
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// Sizes a scratch buffer without copying what it held.
uint8_t* sized(PixelBytes& buffer, size_t bytes) {
    if (buffer.capacity() < bytes) {
        PixelBytes fresh;
        fresh.reserve(bytes);
        buffer.swap(fresh);
    }
    buffer.resize(bytes);
    return buffer.data();
}

void releaseIfLarge(PixelBytes& buffer) {
    if (buffer.capacity() > kKeptScratchBytes) PixelBytes().swap(buffer);
}

bool validDepth(int type, int depth) {
    switch (type) {
        case kGray:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case kPalette:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case kRgb:
        case kGrayAlpha:
        case kRgba:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

bool fail(std::string& error, const char* why) {
    error = why;
    return false;
}

// Every chunk up to IEND must fit in the bytes there are, checked before
// anything is read or allocated from a declared length. Bytes after IEND are
// not chunks.
bool chunksFit(const uint8_t* bytes, size_t size, std::string& error) {
    for (size_t at = 8; at + 8 <= size;) {
        const uint32_t length = be32(bytes + at);
        // Length, type, data and CRC.
        if (length > kMaxChunkLength || size - at < size_t{12} + length)
            return fail(error, "corrupt PNG: a chunk runs past the end of the data");
        if (be32(bytes + at + 4) == kIEND) break;
        at += size_t{12} + length;
    }
    return true;
}

bool readHeader(const uint8_t* p, Header& h, std::string& error) {
    h.width = be32(p);
    h.height = be32(p + 4);
    h.depth = p[8];
    h.type = p[9];
    if (h.width == 0 || h.height == 0 || h.width > kMaxChunkLength || h.height > kMaxChunkLength)
        return fail(error, "corrupt PNG: invalid image size in the header");
    if (!validDepth(h.type, h.depth)) return fail(error, "corrupt PNG: invalid colour type or bit depth");
    if (p[10] != 0 || p[11] != 0) return fail(error, "corrupt PNG: unknown compression or filter method");
    if (p[12] > 1) return fail(error, "corrupt PNG: unknown interlace method");
    h.interlaced = p[12] == 1;
    if (h.width > kMaxImageSide || h.height > kMaxImageSide ||
        static_cast<size_t>(h.width) * h.height * 4 > kMaxImageBytes) {
        error = "image too large (" + std::to_string(h.width) + " x " + std::to_string(h.height) + ")";
        return false;
    }
    h.channels = h.type == kGray || h.type == kPalette ? 1 : h.type == kGrayAlpha ? 2 : h.type == kRgb ? 3 : 4;
    h.bitsPerPixel = h.channels * h.depth;
    h.bytesPerPixel = std::max(1, h.bitsPerPixel / 8);
    for (auto& entry : h.palette) entry = {0, 0, 0, 255};
    return true;
}

// A chunk type is four ASCII letters.
bool validType(const uint8_t* t) {
    for (int i = 0; i < 4; ++i)
        if (!((t[i] >= 'A' && t[i] <= 'Z') || (t[i] >= 'a' && t[i] <= 'z'))) return false;
    return true;
}

// Walks the chunks from IHDR to IEND. Ancillary chunks other than tRNS are
// skipped (the art is sRGB), and so are ancillary chunks with a bad CRC and
// ones out of place, as libpng does; a bad critical chunk refuses the file.
// inPlace, when given, is bytes itself, writable: image data split over several
// chunks is then joined there rather than copied out.
bool readChunks(const uint8_t* bytes, size_t size, bool verify, Header& h, Scratch& s, std::string& error,
                uint8_t* inPlace) {
    bool seenHeader = false, seenPalette = false, seenKey = false;
    size_t firstData = 0;  // offset of the first IDAT chunk, 0 before it
    size_t dataBytes = 0, dataChunks = 0;
    bool dataEnded = false;  // a chunk other than IDAT came after the image data
    for (size_t at = 8;;) {
        if (size - at < 12) return fail(error, "file truncated");
        const uint32_t length = be32(bytes + at);
        const uint8_t* typeBytes = bytes + at + 4;
        const uint8_t* body = bytes + at + 8;
        const uint32_t type = be32(typeBytes);
        const size_t next = at + size_t{12} + length;  // fits: checked by chunksFit
        at = next;
        if (!validType(typeBytes)) return fail(error, "corrupt PNG: invalid chunk type");
        const bool critical = (typeBytes[0] & 0x20) == 0;
        // Any other chunk ends the image data, even one passed over for its CRC:
        // the image data is the run of IDAT chunks from the first.
        if (type != kIDAT && firstData) dataEnded = true;
        if (verify && libdeflate_crc32(0, typeBytes, size_t{4} + length) != be32(body + length)) {
            if (critical) return fail(error, "corrupt PNG: CRC error");
            continue;
        }
        if (!seenHeader && type != kIHDR) return fail(error, "corrupt PNG: the first chunk is not IHDR");
        if (type == kIHDR) {
            if (seenHeader) return fail(error, "corrupt PNG: a second IHDR");
            if (length != 13) return fail(error, "corrupt PNG: invalid IHDR");
            if (!readHeader(body, h, error)) return false;
            seenHeader = true;
        } else if (type == kPLTE) {
            // Only a palette image needs one; others may suggest one, which is ignored.
            if (h.type != kPalette || firstData) continue;
            if (seenPalette) return fail(error, "corrupt PNG: a second palette");
            if (length == 0 || length % 3 != 0 || length > 3 * 256) return fail(error, "corrupt PNG: invalid palette");
            h.paletteSize = std::min(static_cast<int>(length / 3), 1 << h.depth);
            for (int i = 0; i < h.paletteSize; ++i) h.palette[i] = {body[3 * i], body[3 * i + 1], body[3 * i + 2], 255};
            seenPalette = true;
        } else if (type == kTRNS) {
            if (seenKey || firstData) continue;
            if (h.type == kPalette) {
                if (!seenPalette || length == 0 || length > static_cast<uint32_t>(h.paletteSize)) continue;
                for (uint32_t i = 0; i < length; ++i) h.palette[i][3] = body[i];
            } else if (h.type == kGray && length == 2) {
                h.key[0] = be16(body);
                h.hasKey = true;
            } else if (h.type == kRgb && length == 6) {
                h.key = {be16(body), be16(body + 2), be16(body + 4)};
                h.hasKey = true;
            } else {
                continue;
            }
            seenKey = true;
        } else if (type == kIDAT) {
            if (dataEnded) continue;  // image data after a gap is not read, as libpng does
            if (h.type == kPalette && !seenPalette)
                return fail(error, "corrupt PNG: a palette image without a palette");
            if (!firstData) firstData = next - 12 - length;
            dataBytes += length;
            ++dataChunks;
        } else if (type == kIEND) {
            break;
        } else if (critical) {
            return fail(error, "unsupported PNG: an unknown critical chunk");
        }
    }
    if (!firstData) return fail(error, "corrupt PNG: no image data");
    if (dataChunks == 1) {
        h.data = bytes + firstData + 8;
        h.dataSize = dataBytes;
        return true;
    }
    // Split over several chunks: joined, since the inflater wants one buffer.
    // The run of IDAT chunks counted above is consecutive from the first. In
    // place, each body moves down over the headers before it, which have been
    // read; nothing after the run is read again.
    uint8_t* const start = inPlace ? inPlace + firstData : sized(s.data, dataBytes);
    uint8_t* joined = start;
    size_t left = dataBytes;
    for (size_t at = firstData, n = 0; n < dataChunks; ++n) {
        const uint32_t length = be32(bytes + at);
        if (be32(bytes + at + 4) != kIDAT || length > left) return fail(error, "corrupt PNG: broken image data");
        memmove(joined, bytes + at + 8, length);
        joined += length;
        left -= length;
        at += size_t{12} + length;
    }
    h.data = start;
    h.dataSize = dataBytes;
    return true;
}

// Deflate gives at most 1032 bytes for each byte of its input (a 258-byte
// match in two bits), so image data too short for the rows the header
// promises is refused before their memory is allocated.
bool enoughData(const Header& h, size_t inflatedSize, std::string& error) {
    if (h.dataSize >= 2 && inflatedSize / 1032 <= h.dataSize) return true;
    return fail(error, "corrupt PNG: not enough image data");
}

// Inflates the zlib stream into exactly `size` bytes. Without verify the
// Adler-32 at its end is not checked; the header and the deflate data always are.
bool inflate(const Header& h, bool verify, uint8_t* out, size_t size, Scratch& s, std::string& error) {
    const unsigned method = h.data[0], flags = h.data[1];
    if ((method & 0x0F) != 8 || (method >> 4) > 7 || (method * 256 + flags) % 31 != 0 || (flags & 0x20) != 0)
        return fail(error, "corrupt PNG: invalid image data header");
    if (!s.inflater && !(s.inflater = libdeflate_alloc_decompressor())) return fail(error, "out of memory");
    const libdeflate_result result =
        verify ? libdeflate_zlib_decompress(s.inflater, h.data, h.dataSize, out, size, nullptr)
               : libdeflate_deflate_decompress(s.inflater, h.data + 2, h.dataSize - 2, out, size, nullptr);
    switch (result) {
        case LIBDEFLATE_SUCCESS:
            return true;
        case LIBDEFLATE_SHORT_OUTPUT:
            return fail(error, "corrupt PNG: not enough image data");
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            return fail(error, "corrupt PNG: too much image data");
        default:
            return fail(error, "corrupt PNG: broken image data");
    }
}

// ---------------------------------------------------------------- the picture

// 8-bit RGBA without interlacing, the pack's own form: inflated straight into
// the picture's memory and reconstructed there.
bool decodeRgbaInPlace(const Header& h, bool verify, const PngReadOptions& options, Image& out, Scratch& s,
                       std::string& error) {
    const size_t stride = static_cast<size_t>(h.width) * 4;
    const size_t inflated = (stride + 1) * h.height;
    if (!enoughData(h, inflated, error)) return false;
    out.pixels.resize(inflated);
    if (!inflate(h, verify, out.pixels.data(), inflated, s, error)) return false;
    if (!png::reconstructRgbaInPlace(h, out.pixels.data(), options.premultiply, out.opaque))
        return fail(error, "corrupt PNG: unknown row filter");
    out.pixels.resize(stride * h.height);
    return true;
}

// Any other form: inflated into scratch rows, reconstructed there and spread
// into the picture.
bool decodeRows(const Header& h, bool verify, const PngReadOptions& options, Image& out, Scratch& s,
                std::string& error) {
    const size_t inflated = png::inflatedSize(h);
    if (!enoughData(h, inflated, error)) return false;
    const size_t stride = static_cast<size_t>(h.width) * 4;
    // The inflated rows, then one RGBA row where a pass's row waits to be spread.
    uint8_t* data = sized(s.rows, inflated + stride);
    bool ok = inflate(h, verify, data, inflated, s, error);
    if (ok) {
        out.pixels.resize(stride * h.height);
        ok = png::reconstructRows(h, data, out.pixels.data(), data + inflated, options.premultiply, out.opaque);
        if (!ok) error = "corrupt PNG: unknown row filter";
    }
    releaseIfLarge(s.rows);
    return ok;
}

bool decodeBytes(const uint8_t* bytes, size_t size, Image& out, std::string& error, const PngReadOptions& options,
                 uint8_t* inPlace) {
    out = Image{};
    if (size < 8 || memcmp(bytes, kSignature, 8) != 0) return fail(error, "not a PNG file");
    if (!chunksFit(bytes, size, error)) return false;
    Scratch& s = scratch();
    Header h;
    const bool verify = options.verifyChecksums;
    bool ok = readChunks(bytes, size, verify, h, s, error, inPlace);
    if (ok && options.admit && !options.admit(static_cast<int>(h.width), static_cast<int>(h.height))) {
        ok = fail(error, "not admitted");
    }
    if (ok) {
        out.width = static_cast<int>(h.width);
        out.height = static_cast<int>(h.height);
        out.premultiplied = options.premultiply;
        out.opaque = true;
        ok = h.type == kRgba && h.depth == 8 && !h.interlaced ? decodeRgbaInPlace(h, verify, options, out, s, error)
                                                              : decodeRows(h, verify, options, out, s, error);
        if (!options.premultiply) out.opaque = false;  // not looked at
    }
    releaseIfLarge(s.data);
    if (!ok) out = Image{};
    return ok;
}

// The whole file into the scratch buffer.
bool readFile(const std::string& path, Scratch& s, size_t& size, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path;
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = "cannot read " + path;
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        close(fd);
        error = "file too large (" + std::to_string(st.st_size) + " bytes)";
        return false;
    }
    uint8_t* into = sized(s.file, static_cast<size_t>(st.st_size));
    size = 0;
    while (size < s.file.size()) {
        const ssize_t n = read(fd, into + size, s.file.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            error = "cannot read " + path;
            return false;
        }
        if (n == 0) break;  // shorter than it was: what there is gets decoded (and refused if cut)
        size += static_cast<size_t>(n);
    }
    close(fd);
    return true;
}

}  // namespace

bool decodePngFile(const std::string& path, Image& out, std::string& error, const PngReadOptions& options) {
    out = Image{};
    Scratch& s = scratch();
    size_t size = 0;
    if (!readFile(path, s, size, error)) return false;
    // The file's bytes are this thread's own: image data in many chunks is joined there.
    const bool ok = decodeBytes(s.file.data(), size, out, error, options, s.file.data());
    releaseIfLarge(s.file);
    return ok;
}

bool decodePngMemory(const void* data, size_t size, Image& out, std::string& error, const PngReadOptions& options) {
    if (!data) size = 0;
    return decodeBytes(static_cast<const uint8_t*>(data), size, out, error, options, nullptr);
}

void releaseDecodeScratch() {
    Scratch& s = scratch();
    PixelBytes().swap(s.file);
    PixelBytes().swap(s.data);
    PixelBytes().swap(s.rows);
}

}  // namespace engine
