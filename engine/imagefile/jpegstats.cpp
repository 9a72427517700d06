#include "engine/imagefile/jpegstats.h"

#include "engine/vector.h"

extern "C" {
#include <jerror.h>
#include <jpegint.h>
}

#include <immintrin.h>
#include <cstdint>
#include <cstdlib>
#include <new>

// Exported by libjpeg for its own encoders; not in its public headers.
extern "C" void jpeg_gen_optimal_table(j_compress_ptr cinfo, JHUFF_TBL* htbl, long freq[]);

namespace {

constexpr int max_coef_bits = 10;

// Takes the place of the library's entropy coder for the statistics pass only; the coding pass
// goes back to the library's own coder with the tables made here.
struct StatsEncoder {
    jpeg_entropy_encoder pub;
    jpeg_entropy_encoder* library = nullptr;
    bool avx512 = false;  // the zig-zag order by one permutation; chosen when the encoder starts
    int last_dc[MAX_COMPS_IN_SCAN] = {};
    long dc_counts[NUM_HUFF_TBLS][257] = {};
    long ac_counts[NUM_HUFF_TBLS][257] = {};
};

inline int bit_count(unsigned v)
{
    return v ? 32 - __builtin_clz(v) : 0;
}

// The block's coefficients in zigzag order and the mask of the non-zero ones (bit k: zigzag k).
uint64_t zigzag_plain(const JCOEF* block, int16_t* zz)
{
    uint64_t mask = 0;
    for (int k = 0; k < DCTSIZE2; ++k) {
        zz[k] = block[jpeg_natural_order[k]];
        mask |= uint64_t(zz[k] != 0) << k;
    }
    return mask;
}

alignas(64) int16_t zigzag_index[DCTSIZE2];

__attribute__((target("avx512bw"))) uint64_t zigzag_avx512(const JCOEF* block, int16_t* zz)
{
    __m512i lo = _mm512_loadu_si512(block), hi = _mm512_loadu_si512(block + 32);
    __m512i first = _mm512_permutex2var_epi16(lo, _mm512_load_si512(zigzag_index), hi);
    __m512i second = _mm512_permutex2var_epi16(lo, _mm512_load_si512(zigzag_index + 32), hi);
    _mm512_storeu_si512(zz, first);
    _mm512_storeu_si512(zz + 32, second);
    return uint64_t(_mm512_test_epi16_mask(first, first)) | uint64_t(_mm512_test_epi16_mask(second, second)) << 32;
}

const bool zigzag_index_ready = [] {
    for (int k = 0; k < DCTSIZE2; ++k) zigzag_index[k] = int16_t(jpeg_natural_order[k]);
    return true;
}();

// The symbols libjpeg would count for one block: the DC difference's size, then per non-zero AC
// coefficient its run of zeros before it (runs of 16 as ZRL) and size, and EOB after the last one.
void count_block(j_compress_ptr cinfo, bool avx512, const JCOEF* block, int last_dc, long* dc, long* ac)
{
    int diff = block[0] - last_dc;
    int nbits = bit_count(unsigned(diff < 0 ? -diff : diff));
    if (nbits > max_coef_bits + 1) ERREXIT(cinfo, JERR_BAD_DCT_COEF);
    dc[nbits]++;
    alignas(64) int16_t zz[DCTSIZE2];
    uint64_t mask = (avx512 ? zigzag_avx512(block, zz) : zigzag_plain(block, zz)) & ~uint64_t(1);
    int previous = 0;
    while (mask) {
        int k = __builtin_ctzll(mask);
        mask &= mask - 1;
        int run = k - previous - 1;
        previous = k;
        if (run > 15) {
            ac[0xF0] += run >> 4;
            run &= 15;
        }
        int v = zz[k];
        nbits = bit_count(unsigned(v < 0 ? -v : v));
        if (nbits > max_coef_bits) ERREXIT(cinfo, JERR_BAD_DCT_COEF);
        ac[(run << 4) + nbits]++;
    }
    if (previous < DCTSIZE2 - 1) ac[0]++;
}

boolean encode_mcu_stats(j_compress_ptr cinfo, JBLOCKROW* mcu)
{
    StatsEncoder* s = reinterpret_cast<StatsEncoder*>(cinfo->entropy);
    for (int b = 0; b < cinfo->blocks_in_MCU; ++b) {
        int ci = cinfo->MCU_membership[b];
        const jpeg_component_info* comp = cinfo->cur_comp_info[ci];
        const JCOEF* block = mcu[b][0];
        count_block(cinfo, s->avx512, block, s->last_dc[ci], s->dc_counts[comp->dc_tbl_no],
                    s->ac_counts[comp->ac_tbl_no]);
        s->last_dc[ci] = block[0];
    }
    return TRUE;
}

void finish_pass_stats(j_compress_ptr cinfo)
{
    StatsEncoder* s = reinterpret_cast<StatsEncoder*>(cinfo->entropy);
    bool did_dc[NUM_HUFF_TBLS] = {}, did_ac[NUM_HUFF_TBLS] = {};
    for (int ci = 0; ci < cinfo->comps_in_scan; ++ci) {
        const jpeg_component_info* comp = cinfo->cur_comp_info[ci];
        int dc = comp->dc_tbl_no, ac = comp->ac_tbl_no;
        if (!did_dc[dc]) {
            JHUFF_TBL** t = &cinfo->dc_huff_tbl_ptrs[dc];
            if (!*t) *t = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(cinfo));
            jpeg_gen_optimal_table(cinfo, *t, s->dc_counts[dc]);
            did_dc[dc] = true;
        }
        if (!did_ac[ac]) {
            JHUFF_TBL** t = &cinfo->ac_huff_tbl_ptrs[ac];
            if (!*t) *t = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(cinfo));
            jpeg_gen_optimal_table(cinfo, *t, s->ac_counts[ac]);
            did_ac[ac] = true;
        }
    }
}

void start_pass_stats(j_compress_ptr cinfo, boolean gather)
{
    StatsEncoder* s = reinterpret_cast<StatsEncoder*>(cinfo->entropy);
    // The coding pass (or any further pass) is the library's again.
    cinfo->entropy = s->library;
    (*cinfo->entropy->start_pass)(cinfo, gather);
}

}  // namespace

bool jpeg_use_fast_statistics(j_compress_ptr cinfo)
{
    // The statistics pass was started inside jpeg_start_compress; its counting is taken over here.
    if (!cinfo->optimize_coding || cinfo->progressive_mode || cinfo->arith_code || cinfo->restart_interval ||
        cinfo->restart_in_rows || cinfo->num_scans != 1 || cinfo->next_scanline != 0 || !cinfo->entropy)
        return false;
    void* memory = (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sizeof(StatsEncoder));
    StatsEncoder* s = new (memory) StatsEncoder;
    s->library = cinfo->entropy;
    s->avx512 = zigzag_index_ready && vector_enabled(vector_avx512);
    s->pub.start_pass = start_pass_stats;
    s->pub.encode_mcu = encode_mcu_stats;
    s->pub.finish_pass = finish_pass_stats;
    cinfo->entropy = &s->pub;
    return true;
}
