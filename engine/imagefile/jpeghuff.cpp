#include "engine/imagefile/jpeghuff.h"

#include "engine/imagefile/jpegcommon.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> scans{0}, gave_up{0};

constexpr int look = 10;  // bits of the lookup tables

// Zigzag order to natural order, with the library's sixteen extra entries for corrupt runs past the
// end of a block (they all land on the last coefficient).
constexpr int natural_order[DCTSIZE2 + 16] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,
    6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31,
    39, 46, 53, 60, 61, 54, 47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

// The value of s extra bits x (Figure F.12).
inline int extend(int x, int s)
{
    return x < (1 << (s - 1)) ? x - (1 << s) + 1 : x;
}

// Kinds of AC lookup entries.
enum : uint32_t { value_entry = 0, end_of_block = 1, zero_run = 2, code_only = 3 };

struct Table {
    // Codes of up to `look` bits by their next `look` bits: length << 8 | symbol; 0 for longer codes.
    uint16_t code[1 << look];
    // AC tables: whole coefficients. Bits 0-7 the bits taken, 8-11 the run, 12-13 the kind, 16-31 the
    // value (value_entry) or the symbol (code_only); 0 for codes longer than `look` bits.
    uint32_t ac[1 << look];
    // Longer codes, the way the library finds them (Figure F.16).
    int32_t maxcode[18];
    int32_t valoffset[18];
    uint8_t huffval[256];
};

// False for a table the library would refuse (it checks them first; this only guards).
bool build_table(const JHUFF_TBL* t, bool dc, Table& out)
{
    if (!t) return false;
    uint8_t size[257];
    uint32_t huffcode[257];
    int count = 0;
    for (int l = 1; l <= 16; ++l) {
        if (count + t->bits[l] > 256) return false;
        for (int i = 0; i < t->bits[l]; ++i) size[count++] = uint8_t(l);
    }
    size[count] = 0;
    uint32_t code = 0;
    int si = count ? size[0] : 0, p = 0;
    while (size[p]) {
        while (size[p] == si) huffcode[p++] = code++;
        if (code >= (uint32_t(1) << si)) return false;
        code <<= 1;
        ++si;
    }
    p = 0;
    for (int l = 1; l <= 16; ++l) {
        if (t->bits[l]) {
            out.valoffset[l] = p - int32_t(huffcode[p]);
            p += t->bits[l];
            out.maxcode[l] = int32_t(huffcode[p - 1]);
        } else {
            out.maxcode[l] = -1;
        }
    }
    out.maxcode[17] = 0xFFFFF;
    out.valoffset[17] = 0;
    std::memcpy(out.huffval, t->huffval, sizeof out.huffval);
    std::memset(out.code, 0, sizeof out.code);
    std::memset(out.ac, 0, sizeof out.ac);
    for (p = 0; p < count; ++p) {
        const int l = size[p], sym = t->huffval[p];
        if (dc && sym > 15) return false;
        if (l > look) continue;
        const int first = int(huffcode[p]) << (look - l), span = 1 << (look - l);
        for (int i = 0; i < span; ++i) out.code[first + i] = uint16_t(l << 8 | sym);
        if (dc) continue;
        const int run = sym >> 4, s = sym & 15;
        for (int i = 0; i < span; ++i) {
            uint32_t e;
            if (s == 0)
                e = uint32_t(l) | (run == 15 ? zero_run : end_of_block) << 12;
            else if (l + s <= look) {
                const int bits = (i >> (look - l - s)) & ((1 << s) - 1);
                e = uint32_t(l + s) | uint32_t(run) << 8 | uint32_t(uint16_t(int16_t(extend(bits, s)))) << 16;
            } else
                e = uint32_t(l) | code_only << 12 | uint32_t(sym) << 16;
            out.ac[first + i] = e;
        }
    }
    return true;
}

}  // namespace

struct JpegHuffman::State {
    j_decompress_ptr cinfo = nullptr;
    JpegSource* src = nullptr;
    long scan_start = 0;  // file offset of the scan's first byte
    Table dc[NUM_HUFF_TBLS], ac[NUM_HUFF_TBLS];
    const Table* dc_of[D_MAX_BLOCKS_IN_MCU];
    const Table* ac_of[D_MAX_BLOCKS_IN_MCU];
    int comp_of[D_MAX_BLOCKS_IN_MCU];
    int last_dc[MAX_COMPS_IN_SCAN] = {};
    // The bit reader: nbits bits at the top of acc, of which the last `fake` are the zeros fed
    // once the data ended (a valid scan never takes them).
    uint64_t acc = 0;
    int nbits = 0, fake = 0;
    const JOCTET* next = nullptr;
    size_t left = 0;
    int marker = 0;  // the marker that ended the data, once read
    // Restart markers: MCUs left before the next one, and the number it must carry.
    unsigned restarts_to_go = 0;
    int next_restart = 0;

    int byte()
    {
        if (left == 0) {
            src->pub.next_input_byte = next;
            src->pub.bytes_in_buffer = 0;
            (*src->pub.fill_input_buffer)(cinfo);  // at the end of the file: a fake end-of-image marker
            next = src->pub.next_input_byte;
            left = src->pub.bytes_in_buffer;
        }
        --left;
        return *next++;
    }

    // At least 57 bits in acc.
    void refill_slowly()
    {
        while (nbits <= 56) {
            int c = 0;
            if (marker) {
                fake += 8;
            } else if ((c = byte()) == 0xFF) {
                do c = byte();
                while (c == 0xFF);
                if (c == 0) {
                    c = 0xFF;  // a stuffed data byte
                } else {
                    marker = c;
                    c = 0;
                    fake += 8;
                }
            }
            acc |= uint64_t(c) << (56 - nbits);
            nbits += 8;
        }
    }

    // At least 56 bits in a (n of them), which the caller holds for acc and nbits.
    __attribute__((always_inline)) void refill(uint64_t& a, int& n)
    {
        if (left >= 8 && !marker) {
            uint64_t x;
            std::memcpy(&x, next, 8);
            x = __builtin_bswap64(x);
            // No 0xFF byte among the eight: take as many whole bytes as fit.
            const uint64_t inverted = ~x;
            if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) == 0) {
                const int take = (63 - n) >> 3;
                a |= (x >> (64 - 8 * take)) << (64 - n - 8 * take);
                n += 8 * take;
                next += take;
                left -= size_t(take);
                return;
            }
        }
        acc = a;
        nbits = n;
        refill_slowly();
        a = acc;
        n = nbits;
    }

    bool decode_mcu(JBLOCKROW* blocks);
    bool restart();
};

// Past the restart marker that must end this interval: the bits left are padding, the DC
// predictions start again from zero. False for anything but the expected marker right there,
// including whole bytes of data left before it (which the library reports as damage).
bool JpegHuffman::State::restart()
{
    if (nbits - fake >= 8) return false;
    int m = marker;
    if (!m) {
        if (byte() != 0xFF) return false;
        do m = byte();
        while (m == 0xFF);
    }
    if (m != JPEG_RST0 + next_restart) return false;
    next_restart = (next_restart + 1) & 7;
    acc = 0;
    nbits = fake = marker = 0;
    for (int& dc : last_dc) dc = 0;
    restarts_to_go = cinfo->restart_interval;
    return true;
}

namespace {

// The next symbol of t from a and n (at least 32 bits there), or -1 for a code that is none.
__attribute__((always_inline)) inline int next_symbol(const Table& t, uint64_t& a, int& n)
{
    const uint16_t e = t.code[a >> (64 - look)];
    if (e) {
        a <<= e >> 8;
        n -= e >> 8;
        return e & 0xFF;
    }
    int l = look + 1;
    int32_t code = int32_t(a >> (64 - l));
    while (code > t.maxcode[l]) code = int32_t(a >> (64 - ++l));
    if (l > 16) return -1;
    a <<= l;
    n -= l;
    return t.huffval[(code + t.valoffset[l]) & 0xFF];
}

__attribute__((always_inline)) inline int take_bits(int s, uint64_t& a, int& n)
{
    const int v = int(a >> (64 - s));
    a <<= s;
    n -= s;
    return v;
}

}  // namespace

bool JpegHuffman::State::decode_mcu(JBLOCKROW* blocks)
{
    if (cinfo->restart_interval) {
        if (restarts_to_go == 0 && !restart()) return false;
        --restarts_to_go;
    }
    uint64_t a = acc;
    int n = nbits;
    bool ok = true;
    for (int blkn = 0; blkn < cinfo->blocks_in_MCU && ok; ++blkn) {
        JCOEF* block = *blocks[blkn];
        if (n < 32) refill(a, n);
        int s = next_symbol(*dc_of[blkn], a, n);
        if (s < 0) {
            ok = false;
            break;
        }
        const int diff = s ? extend(take_bits(s, a, n), s) : 0;
        int& dc = last_dc[comp_of[blkn]];
        dc += diff;
        // Far beyond any real DC value: left to the library, whose sum would overflow.
        if (dc > (1 << 30) || dc < -(1 << 30)) {
            ok = false;
            break;
        }
        block[0] = JCOEF(dc);
        const Table& t = *ac_of[blkn];
        for (int k = 1; k < DCTSIZE2; ++k) {
            if (n < 32) refill(a, n);
            const uint32_t e = t.ac[a >> (64 - look)];
            const uint32_t kind = e >> 12 & 3;
            if (e && kind == value_entry) {
                k += int(e >> 8 & 15);
                block[natural_order[k]] = JCOEF(int16_t(e >> 16));
                a <<= e & 0xFF;
                n -= int(e & 0xFF);
                continue;
            }
            int sym;
            if (e) {
                a <<= e & 0xFF;
                n -= int(e & 0xFF);
                if (kind == end_of_block) break;
                if (kind == zero_run) {
                    k += 15;
                    continue;
                }
                sym = int(e >> 16);
            } else if ((sym = next_symbol(t, a, n)) < 0) {
                ok = false;
                break;
            }
            const int r = sym >> 4;
            s = sym & 15;
            if (s) {
                k += r;
                block[natural_order[k]] = JCOEF(extend(take_bits(s, a, n), s));
            } else {
                if (r != 15) break;
                k += 15;
            }
        }
    }
    acc = a;
    nbits = n;
    // False also when the data ran out inside this MCU.
    return ok && n >= fake;
}

JpegHuffman::JpegHuffman() = default;
JpegHuffman::~JpegHuffman() = default;

bool JpegHuffman::start(j_decompress_ptr cinfo)
{
    if (state_ || cinfo->arith_code || cinfo->progressive_mode || cinfo->data_precision != 8 ||
        cinfo->comps_in_scan > MAX_COMPS_IN_SCAN || cinfo->blocks_in_MCU > D_MAX_BLOCKS_IN_MCU)
        return false;
    JpegSource* src = jpeg_file_source(cinfo);
    if (!src || !*src->file) return false;
    const long at = std::ftell(*src->file);
    if (at < 0 || long(src->pub.bytes_in_buffer) > at) return false;
    auto s = std::make_unique<State>();
    s->cinfo = cinfo;
    s->src = src;
    s->scan_start = at - long(src->pub.bytes_in_buffer);
    bool built_dc[NUM_HUFF_TBLS] = {}, built_ac[NUM_HUFF_TBLS] = {};
    for (int ci = 0; ci < cinfo->comps_in_scan; ++ci) {
        const jpeg_component_info* comp = cinfo->cur_comp_info[ci];
        if (!comp->component_needed || comp->DCT_scaled_size != DCTSIZE) return false;
        const int d = comp->dc_tbl_no, a = comp->ac_tbl_no;
        if (d < 0 || d >= NUM_HUFF_TBLS || a < 0 || a >= NUM_HUFF_TBLS) return false;
        if (!built_dc[d] && !(built_dc[d] = build_table(cinfo->dc_huff_tbl_ptrs[d], true, s->dc[d]))) return false;
        if (!built_ac[a] && !(built_ac[a] = build_table(cinfo->ac_huff_tbl_ptrs[a], false, s->ac[a]))) return false;
    }
    for (int blkn = 0; blkn < cinfo->blocks_in_MCU; ++blkn) {
        const int ci = cinfo->MCU_membership[blkn];
        if (ci < 0 || ci >= cinfo->comps_in_scan) return false;
        s->comp_of[blkn] = ci;
        s->dc_of[blkn] = &s->dc[cinfo->cur_comp_info[ci]->dc_tbl_no];
        s->ac_of[blkn] = &s->ac[cinfo->cur_comp_info[ci]->ac_tbl_no];
    }
    s->next = src->pub.next_input_byte;
    s->left = src->pub.bytes_in_buffer;
    s->restarts_to_go = cinfo->restart_interval;
    state_ = std::move(s);
    ++scans;
    return true;
}

bool JpegHuffman::decode_mcu(JBLOCKROW* blocks)
{
    return state_->decode_mcu(blocks);
}

void JpegHuffman::finish()
{
    State& s = *state_;
    s.src->pub.next_input_byte = s.next;
    s.src->pub.bytes_in_buffer = s.left;
    // As the library keeps the marker that ended the data for its marker reader.
    if (s.marker) s.cinfo->unread_marker = s.marker;
}

bool JpegHuffman::rewind()
{
    State& s = *state_;
    ++gave_up;
    if (std::fseek(*s.src->file, s.scan_start, SEEK_SET) != 0) return false;
    s.src->pub.next_input_byte = s.src->buffer.data();
    s.src->pub.bytes_in_buffer = 0;
    return true;
}

int jpeg_huffman_scans()
{
    return scans;
}

int jpeg_huffman_gave_up()
{
    return gave_up;
}
