#include "engine/imagefile/jpegahead.h"

#include "engine/imagefile/jpeghuff.h"

#include "engine/imagefile/jpegcommon.h"

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <jpegint.h>

namespace {

// How far the helper may be ahead: 20 rows of blocks (320 rows of pixels at 4:2:0), enough to
// ride out the reader's slow moments (the first touch of a band of fresh tiles, a busy core, tiles
// that swap others out) without stopping the helper, and at most this many bytes of coefficients.
// A row of blocks of a 65500-pixel panorama takes 3 MiB: with 16 MiB, 5 rows (and 6 bands waiting
// for the tiles instead of 24, tiledimage.cpp), the helper waited for the reader nearly a third of
// the time, and the load of 2.1 gigapixels took 5.2 instead of 3.9 s.
size_t ahead_bytes = size_t(64) << 20;
constexpr JDIMENSION fewest_slots = 4, most_slots = 20;

struct alignas(64) Block {
    JCOEF c[DCTSIZE2];
};

// Rows of MCUs in iMCU row `row` of the scan, as the library's coefficient controller counts them.
int mcu_rows_in(j_decompress_ptr cinfo, JDIMENSION row)
{
    if (cinfo->comps_in_scan > 1) return 1;
    return row < cinfo->total_iMCU_rows - 1 ? cinfo->cur_comp_info[0]->v_samp_factor
                                            : cinfo->cur_comp_info[0]->last_row_height;
}

}  // namespace

struct JpegAhead::State {
    j_decompress_ptr cinfo = nullptr;
    size_t blocks_per_slot = 0;
    JDIMENSION slots = fewest_slots;  // rows of blocks the helper may be ahead
    std::vector<Block> blocks;
    std::mutex mutex;
    std::condition_variable changed;
    JDIMENSION decoded = 0;   // iMCU rows the helper has decoded
    JDIMENSION consumed = 0;  // iMCU rows the reader has taken
    bool failed = false;      // the helper hit a library error (its code is in cinfo->err)
    bool stop = false;
    std::thread helper;
    JpegHuffman fast;            // the helper's own decoder, while it keeps to valid data
    std::vector<Block> scratch;  // rows the library decodes again after the fast decoder gave up

    Block* slot(JDIMENSION row) { return &blocks[size_t(row % slots) * blocks_per_slot]; }

    void decode_all();
    // iMCU row `row` into b, by the fast decoder or (null) the library's; false if the fast one gave up.
    bool decode_row(JDIMENSION row, Block* b, JpegHuffman* fast);
};

bool JpegAhead::State::decode_row(JDIMENSION row, Block* b, JpegHuffman* fast)
{
    const int per_mcu = cinfo->blocks_in_MCU;
    const int mcu_rows = mcu_rows_in(cinfo, row);
    for (int y = 0; y < mcu_rows; ++y)
        for (JDIMENSION m = 0; m < cinfo->MCUs_per_row; ++m) {
            Block* mcu = b + (size_t(y) * cinfo->MCUs_per_row + m) * size_t(per_mcu);
            // The entropy decoders expect zeroed blocks.
            std::memset(static_cast<void*>(mcu), 0, sizeof(Block) * size_t(per_mcu));
            JBLOCKROW data[D_MAX_BLOCKS_IN_MCU];
            for (int k = 0; k < per_mcu; ++k) data[k] = reinterpret_cast<JBLOCKROW>(mcu[k].c);
            if (fast) {
                if (!fast->decode_mcu(data)) return false;
            } else if (!(*cinfo->entropy->decode_mcu)(cinfo, data)) {
                ERREXIT(cinfo, JERR_CANT_SUSPEND);
            }
        }
    return true;
}

void JpegAhead::State::decode_all()
{
    std::jmp_buf jump;
    jpeg_error_redirect(&jump);
    if (setjmp(jump)) {
        jpeg_error_redirect(nullptr);
        std::lock_guard<std::mutex> lock(mutex);
        failed = true;
        changed.notify_all();
        return;
    }
    // Only trivial locals below setjmp: a library error longjmps past them.
    bool use_fast = fast.start(cinfo);
    for (JDIMENSION row = 0; row < cinfo->total_iMCU_rows; ++row) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return stop || row < consumed + slots; });
            if (stop) break;
        }
        Block* b = slot(row);
        if (use_fast && !decode_row(row, b, &fast)) {
            // The library decodes the scan from its start; the rows already handed over were its own.
            use_fast = false;
            if (!fast.rewind()) ERREXIT(cinfo, JERR_FILE_READ);
            scratch.resize(blocks_per_slot);
            for (JDIMENSION r = 0; r < row; ++r) decode_row(r, scratch.data(), nullptr);
            decode_row(row, b, nullptr);
        } else if (!use_fast) {
            decode_row(row, b, nullptr);
        }
        if (use_fast && row + 1 == cinfo->total_iMCU_rows) fast.finish();
        std::lock_guard<std::mutex> lock(mutex);
        decoded = row + 1;
        changed.notify_all();
    }
    jpeg_error_redirect(nullptr);
}

namespace {

// The library's single-pass decompress_data with the entropy decoding taken out: the inverse DCT
// of every block of the next iMCU row into the sample buffers, skipping the dummy blocks at the
// right and bottom edges.
int decompress_decoded(j_decompress_ptr cinfo, JSAMPIMAGE output_buf)
{
    JpegAhead::State& s = *static_cast<JpegAhead::State*>(cinfo->client_data);
    const JDIMENSION row = cinfo->input_iMCU_row;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.changed.wait(lock, [&] { return s.decoded > row || s.failed; });
        if (s.decoded <= row) {
            lock.unlock();
            (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));  // the helper's error
        }
    }
    const JDIMENSION last_mcu_col = cinfo->MCUs_per_row - 1, last_row = cinfo->total_iMCU_rows - 1;
    const Block* b = s.slot(row);
    const int mcu_rows = mcu_rows_in(cinfo, row);
    for (int yoffset = 0; yoffset < mcu_rows; ++yoffset)
        for (JDIMENSION col = 0; col <= last_mcu_col; ++col) {
            const Block* mcu = b + (size_t(yoffset) * cinfo->MCUs_per_row + col) * size_t(cinfo->blocks_in_MCU);
            int blkn = 0;
            for (int ci = 0; ci < cinfo->comps_in_scan; ++ci) {
                jpeg_component_info* comp = cinfo->cur_comp_info[ci];
                if (!comp->component_needed) {
                    blkn += comp->MCU_blocks;
                    continue;
                }
                inverse_DCT_method_ptr idct = cinfo->idct->inverse_DCT[comp->component_index];
                const int useful_width = col < last_mcu_col ? comp->MCU_width : comp->last_col_width;
                JSAMPARRAY out = output_buf[comp->component_index] + yoffset * comp->DCT_scaled_size;
                const JDIMENSION start_col = col * JDIMENSION(comp->MCU_sample_width);
                for (int yindex = 0; yindex < comp->MCU_height; ++yindex) {
                    if (row < last_row || yoffset + yindex < comp->last_row_height) {
                        JDIMENSION out_col = start_col;
                        for (int xindex = 0; xindex < useful_width; ++xindex) {
                            (*idct)(cinfo, comp, const_cast<JCOEFPTR>(mcu[blkn + xindex].c), out, out_col);
                            out_col += JDIMENSION(comp->DCT_scaled_size);
                        }
                    }
                    blkn += comp->MCU_width;
                    out += comp->DCT_scaled_size;
                }
            }
        }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.consumed = row + 1;
        s.changed.notify_all();
    }
    cinfo->output_iMCU_row++;
    if (++cinfo->input_iMCU_row < cinfo->total_iMCU_rows) return JPEG_ROW_COMPLETED;
    // The helper has read the whole scan: the library may go on to the markers after it.
    s.helper.join();
    (*cinfo->inputctl->finish_input_pass)(cinfo);
    return JPEG_SCAN_COMPLETED;
}

}  // namespace

JpegAhead::JpegAhead() = default;

JpegAhead::~JpegAhead()
{
    stop();
}

void JpegAhead::stop()
{
    if (!state_) return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stop = true;
        state_->changed.notify_all();
    }
    if (state_->helper.joinable()) state_->helper.join();
}

bool JpegAhead::start(j_decompress_ptr cinfo)
{
    // One sequential scan of the whole image, decoded in a single pass, not yet begun.
    if (state_ || cinfo->progressive_mode || cinfo->buffered_image || cinfo->inputctl->has_multiple_scans ||
        cinfo->comps_in_scan != cinfo->num_components || cinfo->input_iMCU_row != 0 || cinfo->output_iMCU_row != 0 ||
        cinfo->master->first_iMCU_col != 0 || cinfo->master->last_iMCU_col != cinfo->MCUs_per_row - 1 ||
        cinfo->blocks_in_MCU > D_MAX_BLOCKS_IN_MCU)
        return false;
    auto s = std::make_unique<State>();
    s->cinfo = cinfo;
    int most_mcu_rows = 1;
    if (cinfo->comps_in_scan == 1)
        most_mcu_rows = std::max(cinfo->cur_comp_info[0]->v_samp_factor, cinfo->cur_comp_info[0]->last_row_height);
    s->blocks_per_slot = size_t(most_mcu_rows) * cinfo->MCUs_per_row * size_t(cinfo->blocks_in_MCU);
    s->slots = JDIMENSION(
        std::clamp(ahead_bytes / (s->blocks_per_slot * sizeof(Block)), size_t(fewest_slots), size_t(most_slots)));
    s->blocks.resize(s->blocks_per_slot * s->slots);
    cinfo->client_data = s.get();
    cinfo->coef->decompress_data = decompress_decoded;
    state_ = std::move(s);
    state_->helper = std::thread([st = state_.get()] { st->decode_all(); });
    return true;
}

void jpeg_ahead_set_budget(size_t bytes)
{
    ahead_bytes = bytes;
}
