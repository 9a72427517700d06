/*
 * Cuts one input picture into the tile grids of several output levels in a single pass over its
 * rows. cut_levels checks the jobs, opens the input, prepares a sink for each job and then lets
 * feed_all hand blocks of rows to the sinks and observers. A sink converts the colour format,
 * scales if its job asks for it, and writes slices to the files of one tile row at a time. The
 * first job supplies the input and the thread count; the reports of later or deferred levels are
 * stored in their jobs and replayed by cut_report.
 */
#include "engine/cutter/cutter.h"

#include "engine/cutter/rowpipeline.h"
#include "engine/cutter/tilename.h"
#include "engine/folders.h"
#include "engine/imagefile/imagefile.h"
#include "engine/resize/filters.h"
#include "engine/resize/resizer.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Formats one console line and hands it to the job's message hook.
__attribute__((format(printf, 2, 3))) void say(const CutJob& job, const char* format, ...)
{
    // The text is formatted twice, first to measure it and then to fill a string of that length.
    // The first pass uses up args, so the second needs its own copy. A negative length from a
    // formatting error becomes an empty string.
    if (!job.progress.message) return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size_t(std::max(length, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    report_message(&job.progress, text.c_str());
}

// Lets FilePtr close its file on any way out, but drops the result of closing. Where that result
// matters, as for finished output tiles, emit releases the pointer and closes the file itself.
struct FileCloser {
    void operator()(ImageFile* f) const { close_image_file(f); }
};
using FilePtr = std::unique_ptr<ImageFile, FileCloser>;

// The names carry the newline because they end the input line; in the output line the "making ..."
// text follows on a line of its own.
const char* color_format_name(ColorFormat format)
{
    switch (format) {
        case color_gray8: return "Grayscale\n";
        case color_rgb8: return "RGB\n";
        case color_rgba8: return "RGBA\n";
        case color_rgb16: return "RGB 16bit\n";
        case color_rgba16: return "RGBA 16bit\n";
        default: return "?\n";
    }
}

// A format without a known layout gives 0, which cut_levels takes as unsupported before any row is
// read. Three channels of 16 bits give 3 * 16 / 8 = 6.
int bytes_per_pixel(ColorFormat format)
{
    int channels = 0, bits = 0;
    if (!color_format_layout(format, channels, bits)) return 0;
    return channels * bits / 8;
}

// The rows of the input, from a single file or assembled from a grid of input tiles.
class InputRows {
public:
    // decode_ahead: a JPEG input is entropy-decoded on a thread of its own.
    InputRows(const CutJob& job, bool decode_ahead = false) : job_(job), decode_ahead_(decode_ahead) {}

    // Opens the input (or its first tile) and learns its format. False after reporting.
    bool open()
    {
        // One tile cannot tell the size of the whole picture, so width and height come from the
        // job and the first tile gives just the colour format. It is closed again on return; read
        // opens it anew with its tile row.
        if (job_.tiled_input) {
            tile_pattern_first_ =
                expand_tile_name(job_.input_path, job_.first_input_index, job_.first_input_index, false);
            FilePtr first(open_image_file(tile_pattern_first_));
            if (!first) {
                if (!job_.quiet) say(job_, "ERROR: unable to open inputimage %s\n", tile_pattern_first_.c_str());
                return false;
            }
            format_ = first->color_format;
            width_ = job_.input_width;
            height_ = job_.input_height;
            // Rounded up, so a partly filled last tile counts: 1000 pixels in tiles of 256 give
            // (1000 + 255) / 256 = 4 columns.
            columns_ = (width_ + job_.input_tile_width - 1) / job_.input_tile_width;
            rows_ = (height_ + job_.input_tile_height - 1) / job_.input_tile_height;
            return true;
        }
        ImageFileOptions options;
        options.jpeg_decode_ahead = decode_ahead_;
        single_.reset(open_image_file(job_.input_path, &options));
        if (!single_) {
            if (!job_.quiet) {
                say(job_, "ERROR: unable to open inputimage %s\n", job_.input_path.c_str());
                std::string error = last_image_error();
                if (!error.empty()) say(job_, "       - %s!\n", error.c_str());
            }
            return false;
        }
        format_ = single_->color_format;
        width_ = single_->width;
        height_ = single_->height;
        return true;
    }

    // Reads the next row (row_bytes() bytes). Missing parts of a tiled row stay as they were.
    void read(uint8_t* row)
    {
        // A single file keeps its own position, so next_row_ stays untouched here and counts for
        // tiled input alone.
        if (!job_.tiled_input) {
            read_image_line(single_.get(), row);
            return;
        }
        int tile_row = next_row_ / job_.input_tile_height;
        // Tiles are opened when the first of their rows is due, which relies on rows being read
        // strictly in order, once each.
        if (next_row_ % job_.input_tile_height == 0) open_tile_row(tile_row);
        size_t tile_bytes = size_t(job_.input_tile_width) * bytes_per_pixel(format_);
        for (size_t i = 0; i < tiles_.size(); ++i) {
            ImageFile* t = tiles_[i].get();
            size_t offset = i * tile_bytes;
            // A tile that did not open, or whose colour format differs from the first tile's, is
            // skipped: its bytes would not fit the row's pixel layout.
            if (!t || t->color_format != format_ || offset >= row_bytes()) continue;
            // The tile's line goes through scratch_ because it may be wider than what is left of
            // the picture. With 1000 RGB pixels and tiles of 256, the fourth tile starts at byte
            // 2304 and may fill at most 3000 - 2304 = 696 bytes.
            scratch_.resize(t->row_bytes);
            if (read_image_line(t, scratch_.data()))
                std::memcpy(row + offset, scratch_.data(), std::min(t->row_bytes, row_bytes() - offset));
        }
        ++next_row_;
        // Closing at the end of each tile row, and after the last picture row, keeps no more than
        // one row of input tiles open.
        if (next_row_ % job_.input_tile_height == 0 || next_row_ == height_) tiles_.clear();
    }

    size_t row_bytes() const { return size_t(width_) * bytes_per_pixel(format_); }
    ColorFormat format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

private:
    // A tile that fails to open is reported but keeps its place as a null entry, so that the index
    // in tiles_ still equals the tile column. Unlike a failure in open(), it does not end the run.
    void open_tile_row(int tile_row)
    {
        tiles_.clear();
        for (int c = 0; c < columns_; ++c) {
            std::string name =
                expand_tile_name(job_.input_path, c + job_.first_input_index, tile_row + job_.first_input_index, false);
            tiles_.emplace_back(open_image_file(name));
            if (!tiles_.back()) say(job_, "ERROR: unable to open inputimage %s\n", name.c_str());
        }
    }

    // Held by reference, so the job must outlive this reader.
    const CutJob& job_;
    FilePtr single_;
    std::vector<FilePtr> tiles_;
    std::vector<uint8_t> scratch_;
    std::string tile_pattern_first_;
    ColorFormat format_ = color_unsupported;
    // columns_ and rows_ are set for tiled input and stay 0 for a single file.
    int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
    int next_row_ = 0;
    bool decode_ahead_ = false;
};

// Chooses the format the tiles are written in. 8-bit gray and RGB pass unchanged; the rest is
// narrowed by depth first and then by alpha, so 16-bit RGBA with both to_8bit and no_alpha goes
// through 8-bit RGBA to 8-bit RGB.
ColorFormat output_color_format(ColorFormat input, const CutJob& job, const std::string& first_name)
{
    if (input == color_gray8 || input == color_rgb8) return input;
    ColorFormat out = input;
    if (job.to_8bit) {
        if (input == color_rgb16) return color_rgb8;
        if (input == color_rgba16) out = color_rgba8;
    }
    // Tested before no_alpha because a JPEG target settles both depth and alpha, whatever the
    // job's flags say. The first tile's name stands for the whole level.
    if (image_kind_of_path(first_name) == kind_jpeg) return color_rgb8;
    if (job.no_alpha) {
        if (out == color_rgba8) return color_rgb8;
        if (out == color_rgba16) return color_rgb16;
    }
    return out;
}

// Narrows 16-bit samples to their high bytes and drops alpha, in place, as from -> to requires.
void convert_row(uint8_t* row, int width, ColorFormat from, ColorFormat to)
{
    // Working in place from left to right holds as long as the target has no more channels and no
    // wider samples than the source: a write then never reaches a sample still to be read. From
    // 16-bit RGBA to 8-bit RGB, pixel 1 is read from byte 8 on and written from byte 3 on.
    if (from == to) return;
    int in_channels = 0, in_bits = 0, out_channels = 0, out_bits = 0;
    color_format_layout(from, in_channels, in_bits);
    color_format_layout(to, out_channels, out_bits);
    const uint16_t* wide = reinterpret_cast<const uint16_t*>(row);
    for (int x = 0; x < width; ++x) {
        // Looping over the output's channels alone is what drops alpha, the last channel of a
        // pixel.
        for (int c = 0; c < out_channels; ++c) {
            size_t in = size_t(x) * in_channels + c, out = size_t(x) * out_channels + c;
            if (in_bits == 16 && out_bits == 8)
                row[out] = uint8_t(wide[in] >> 8);
            else if (in_bits == 16)
                reinterpret_cast<uint16_t*>(row)[out] = wide[in];
            else
                row[out] = row[in];
        }
    }
}

// Works out the level's size from the job. With both sides given and no fit, they are taken as
// they are, even if that changes the proportions.
void output_size(const CutJob& job, int in_w, int in_h, int& w, int& h)
{
    w = in_w;
    h = in_h;
    if (!job.resize) return;
    // Wide integers keep the products of two sides below from overflowing an int.
    long long ow = job.output_width, oh = job.output_height;
    // A side of -1 follows from the other by the input's proportions: 4000x2000 with height 500
    // gives width 4000 * 500 / 2000 = 1000. Other sizes below 1 pass through, and prepare refuses
    // them.
    if (ow < 1 || oh < 1) {
        if (ow == -1)
            ow = 1LL * in_w * oh / in_h;
        else if (oh == -1)
            oh = 1LL * in_h * ow / in_w;
    } else if (job.fit) {
        // The height that the full box width would need. For 4000x3000 in a box of 800x500 it is
        // 600, too high, so the width shrinks to 800 * 500 / 600 = 666; for 4000x2000 it is 400,
        // so the result is 800x400. The lower bound of 1 keeps very flat or narrow pictures from
        // vanishing.
        long long fh = std::max(1LL, ow * in_h / in_w);
        if (fh > oh) {
            ow = std::max(1LL, ow * oh / fh);
        } else {
            oh = fh;
        }
    }
    w = int(ow);
    h = int(oh);
}

ImageFileOptions writer_options(const CutJob& job)
{
    ImageFileOptions o;
    o.tiff_compression = job.tiff_compression;
    o.jpeg_quality = job.jpeg_quality;
    o.jpeg_optimize = job.jpeg_optimize;
    o.jpeg_progressive = job.jpeg_progressive;
    if (job.resolution > 0) o.xdpi = o.ydpi = job.resolution;
    // A subsampling value that is not recognised falls back to 420.
    if (!jpeg_sampling_factors(job.jpeg_subsampling, o.jpeg_sampling_h, o.jpeg_sampling_v))
        jpeg_sampling_factors(420, o.jpeg_sampling_h, o.jpeg_sampling_v);
    return o;
}

// Position of a tile's centre relative to the grid's centre, as a fraction of the grid: of 4 tiles
// the first is at (0 - 1.5) / 4 = -0.375 and the last at 0.375.
double centre_offset(int index, int count)
{
    return count > 1 ? (index - (count - 1) / 2.0) / count : 0.0;
}

// One level being cut: takes input rows as they come and writes the rows of its tile grid, or of a
// run of its tile columns (a level without scaling is cut by several sinks side by side).
class LevelSink {
public:
    // Job and input are kept by reference and must outlive the sink. The input has to be open
    // before prepare, which asks for its format and size.
    LevelSink(CutJob& job, const InputRows& input) : job_(job), input_(input) {}

    // Only tile columns first..last-1 (after prepare); the job's progress and its one error message
    // are then shared with the other sinks of the level.
    void take_columns(int first, int last, std::atomic<bool>* error_said)
    {
        first_column_ = first;
        last_column_ = last;
        error_said_ = error_said;
    }
    int columns() const { return columns_; }
    bool resizes() const { return resizer_ != nullptr; }

    // Output format, size and resizer; prints the output description. False after reporting.
    bool prepare()
    {
        options_ = writer_options(job_);
        std::string first_name = expand_tile_name(job_.output_pattern, job_.first_index, job_.first_index, false);
        out_format_ = output_color_format(input_.format(), job_, first_name);
        output_size(job_, input_.width(), input_.height(), out_w_, out_h_);
        if (out_w_ < 1 || out_h_ < 1) return false;
        if (job_.resize) {
            // The resizer is made for the output format, so rows must be converted before they are
            // fed to it; push keeps that order.
            resizer_.reset(
                resizer_create(out_w_, out_h_, input_.width(), input_.height(), out_format_, job_.filter, job_.wrap));
            if (!resizer_) {
                if (!job_.quiet) say(job_, "ERROR: unknown resampling filter %d\n", job_.filter);
                return false;
            }
        }
        columns_ = (out_w_ + job_.tile_width - 1) / job_.tile_width;
        rows_ = (out_h_ + job_.tile_height - 1) / job_.tile_height;
        // Starts with the full range of columns, which is why take_columns has to come after
        // prepare: an earlier call would lose its upper bound here.
        last_column_ = columns_;
        out_pixel_ = size_t(bytes_per_pixel(out_format_));
        // The unconverted pixels are copied in first and narrowed in place, so the buffer must
        // hold a full input row even where the output row is much smaller.
        converted_.resize(std::max(size_t(out_w_) * out_pixel_, input_.row_bytes()));
        produced_.resize(size_t(out_w_) * out_pixel_);
        return true;
    }

    std::string output_description() const
    {
        char head[4096];
        // A grid of one tile is described as an image with its pixel size, a larger grid by its
        // tile counts. A very long pattern is cut to fit the buffer.
        if (columns_ * rows_ == 1)
            std::snprintf(head, sizeof head, "outputimage: %s - %dx%d - ", job_.output_pattern.c_str(), out_w_, out_h_);
        else
            std::snprintf(head, sizeof head, "outputtiles: %s - %dx%d (%d) tiles - ", job_.output_pattern.c_str(),
                          columns_, rows_, columns_ * rows_);
        return std::string(head) + color_format_name(out_format_) +
               (columns_ * rows_ == 1 ? "making image...\n" : "making tiles...\n");
    }

    // Takes the next input row. False when an output file could not be written (reported).
    bool push(const uint8_t* input_row)
    {
        // Once the level has its full height, further input rows are accepted and ignored, so they
        // do not count as a failure.
        if (done()) return true;
        const uint8_t* row = input_row;
        int x0 = 0;  // the pixel of the input row that row starts with
        if (out_format_ != input_.format()) {
            // Only this sink's columns (a level without scaling has the input's columns).
            const int x1 = resizer_ ? input_.width() : std::min(out_w_, last_column_ * job_.tile_width);
            // For tiles of 256, a sink with columns 2 and 3 of a 1000 pixel row converts pixels
            // 512 up to 1000; the right end is clamped to the picture.
            x0 = resizer_ ? 0 : first_column_ * job_.tile_width;
            const size_t in_pixel = input_.row_bytes() / size_t(input_.width());
            // Converted in a copy because the input row is shared with the other sinks and the
            // observers.
            std::memcpy(converted_.data(), input_row + size_t(x0) * in_pixel, size_t(x1 - x0) * in_pixel);
            convert_row(converted_.data(), x1 - x0, input_.format(), out_format_);
            row = converted_.data();
        }
        if (!resizer_) return emit(row, x0);
        // False means the resizer needs more input before it can give the next output row.
        if (!resizer_feed(resizer_.get(), row, produced_.data())) return true;
        // When enlarging, one input row can yield several output rows; the null row asks for a
        // further one without new input. done() is tested first so that emit never gets a row
        // beyond the level's height.
        do {
            if (!emit(produced_.data())) return false;
        } while (!done() && resizer_feed(resizer_.get(), nullptr, produced_.data()));
        return true;
    }

    bool done() const { return rows_done_ >= out_h_; }
    int output_height() const { return out_h_; }
    // With live hooks the row progress follows the rows; otherwise the run replays it afterwards.
    bool live_hooks = true;

private:
    // Says an error once for the whole level.
    void fail(const std::string& name)
    {
        // exchange sets the flag and returns its former value in one step, so of several sinks
        // failing at once just one speaks. A sink that was not split has no flag and reports for
        // itself.
        if (job_.quiet || (error_said_ && error_said_->exchange(true))) return;
        say(job_, "ERROR: unable to create file %s\n", name.c_str());
    }

    bool open_tile_row()
    {
        int r = rows_done_ / job_.tile_height;
        // The last tile row may be lower: with 1000 rows and tiles of 256, row 3 is min(256, 1000
        // - 768) = 232 high.
        band_ = std::min(job_.tile_height, out_h_ - r * job_.tile_height);
        tiles_.clear();
        names_.clear();
        for (int c = first_column_; c < last_column_; ++c) {
            std::string name = expand_tile_name(job_.output_pattern, c + job_.first_index, r + job_.first_index, false);
            // The hook hears of a tile before its file is created.
            if (job_.tile_hook)
                job_.tile_hook(job_.tile_user, name.c_str(), centre_offset(c, columns_), centre_offset(r, rows_));
            // Has to come before the file is created, since the pattern may put tiles into folders
            // that do not exist yet.
            make_parent_folders(name);
            int width = std::min(job_.tile_width, out_w_ - c * job_.tile_width);
            tiles_.emplace_back(create_image_file(name, kind_by_extension, width, band_, out_format_, &options_));
            // Kept in step with tiles_, so that an error on closing can still name its file.
            names_.push_back(name);
            if (!tiles_.back()) {
                fail(name);
                return false;
            }
        }
        return true;
    }

    bool emit(const uint8_t* row, int x0 = 0)
    {
        // Expects one output row per call, from top to bottom; x0 is the picture column at which
        // the row's data begins.
        if (rows_done_ % job_.tile_height == 0 && !open_tile_row()) return false;
        // Each tile takes its slice straight from the row: writers never change 8-bit rows.
        uint8_t* line = const_cast<uint8_t*>(row);
        // The slice offset is taken relative to x0. For column 2 with tiles of 256 it is 512
        // pixels in a full row, but 0 in a converted row that starts at x0 = 512.
        for (int c = first_column_; c < last_column_; ++c)
            write_image_line(tiles_[size_t(c - first_column_)].get(),
                             line + size_t(c * job_.tile_width - x0) * out_pixel_);
        ++rows_done_;
        if (live_hooks && !job_.quiet) report_progress(&job_.progress, rows_done_, out_h_);
        if (rows_done_ % job_.tile_height != 0 && rows_done_ != out_h_) return true;
        for (size_t c = 0; c < tiles_.size(); ++c) {
            // release() hands the file over so that the result of closing is seen here; the smart
            // pointer would discard it. On a failure the tiles after this one are closed when
            // tiles_ is cleared or destroyed.
            if (close_image_file(tiles_[c].release())) continue;
            fail(names_[c]);
            return false;
        }
        tiles_.clear();
        return true;
    }

    CutJob& job_;
    const InputRows& input_;
    ImageFileOptions options_;
    ColorFormat out_format_ = color_unsupported;
    int out_w_ = 0, out_h_ = 0, columns_ = 0, rows_ = 0, band_ = 0;
    size_t out_pixel_ = 0;
    ResizerPtr resizer_;
    std::vector<uint8_t> converted_, produced_;
    // Open files of the current tile row; entry 0 belongs to first_column_, not to column 0 of the
    // grid.
    std::vector<FilePtr> tiles_;
    std::vector<std::string> names_;
    // Finished output rows. The current tile row, the opening and closing of files, the progress
    // and done() all follow from this count.
    int rows_done_ = 0;
    int first_column_ = 0, last_column_ = 0;
    // Null unless the level was split; the flag itself is owned by cut_levels.
    std::atomic<bool>* error_said_ = nullptr;
};

// A level without scaling is cut by several sinks side by side, each with a run of tile columns:
// its tiles are the coding work of a whole input row, more than any scaled level's.
void split_columns(LevelSink& whole, CutJob& job, const InputRows& input, int threads,
                   std::vector<std::unique_ptr<LevelSink>>& parts,
                   std::vector<std::unique_ptr<std::atomic<bool>>>& flags)
{
    const int columns = whole.columns();
    // At least two columns for each sink and at most half as many sinks as threads: 10 columns and
    // 8 threads give min(5, 4) = 4 sinks, with bounds at 0, 2, 5, 7 and 10.
    const int groups = std::min(columns / 2, threads / 2);
    // A tile hook also prevents the split, so its calls for a level come from one sink, in tile
    // order.
    if (whole.resizes() || job.tile_hook || groups < 2) return;
    // Allocated singly, so that the pointers held by the sinks stay valid when later levels make
    // the vector grow.
    flags.push_back(std::make_unique<std::atomic<bool>>(false));
    std::atomic<bool>* said = flags.back().get();
    auto bound = [&](int g) { return int(int64_t(columns) * g / groups); };
    whole.take_columns(0, bound(1), said);
    for (int g = 1; g < groups; ++g) {
        parts.push_back(std::make_unique<LevelSink>(job, input));
        LevelSink& part = *parts.back();
        // Each part needs buffers, options and a row count of its own. The same job and input give
        // it the same format and size as the whole sink.
        part.prepare();
        // The rows are reported by the whole sink alone; otherwise each row would be counted once
        // per part.
        part.live_hooks = false;
        part.take_columns(bound(g), bound(g + 1), said);
    }
}

// Feeds every input row to every level and observer, in blocks of rows: while the levels work on
// one block, the next ones are read. Each level and observer still sees its rows in order, so the
// files are the same whatever the thread count.
bool feed_all(InputRows& input, const std::vector<LevelSink*>& sinks, const CutObserver* observers, int observer_count,
              int most_threads)
{
    const size_t row_bytes = input.row_bytes();
    const int height = input.height();
    const int block_rows = 16;
    // Blocks are full except perhaps the last: of 100 rows, block 6 has min(100, 112) - 96 = 4.
    auto rows_in = [&](int b) { return std::min(height, (b + 1) * block_rows) - b * block_rows; };
    // input.read has no row number, so this must run for the blocks in ascending order and never
    // twice for one block.
    RowBlockProducer produce = [&](int b, uint8_t* rows) {
        for (int y = 0; y < rows_in(b); ++y) input.read(rows + y * row_bytes);
    };
    std::vector<RowBlockConsumer> consumers;
    for (int i = 0; i < observer_count; ++i)
        consumers.push_back([&, i](int b, const uint8_t* rows) {
            for (int y = 0; y < rows_in(b); ++y)
                observers[i].row(observers[i].user, rows + y * row_bytes, b * block_rows + y);
            return true;
        });
    for (LevelSink* sink : sinks)
        consumers.push_back([&, s = sink](int b, const uint8_t* rows) {
            for (int y = 0; y < rows_in(b); ++y)
                if (!s->push(rows + y * row_bytes)) return false;
            return true;
        });
    // A thread for each consumer and one for the reader: more would only wait.
    int threads = consumers.size() < 2 ? 1 : std::min(most_threads, int(consumers.size()) + 1);
    // The block count is rounded up, so 100 rows make 7 blocks. The buffer size is that of a full
    // block, even for a shorter last one.
    return run_row_pipeline(threads, (height + block_rows - 1) / block_rows, block_rows * row_bytes, produce,
                            consumers);
}

bool check_job(CutJob& job)
{
    // A height of 0 asks for square tiles and is filled in here, before prepare divides by it.
    if (job.tile_height == 0) job.tile_height = job.tile_width;
    return job.tile_width >= 1 && job.tile_height >= 1;
}

void report_start(const CutJob& job)
{
    report_set_weights(&job.progress, 1, nullptr);
    report_next_step(&job.progress, 1);
}

std::string input_description(const CutJob& job, const InputRows& input)
{
    char head[4096];
    // For tiled input the numbers are tile counts; for a single file they are pixels.
    if (job.tiled_input)
        std::snprintf(head, sizeof head, "inputtiles:  %s - %dx%d tiles - ", job.input_path.c_str(), input.columns(),
                      input.rows());
    else
        std::snprintf(head, sizeof head, "inputimage:  %s - %dx%d - ", job.input_path.c_str(), input.width(),
                      input.height());
    return std::string(head) + color_format_name(input.format());
}

bool describes(const CutJob& job)
{
    return !job.quiet && job.display_level == 0;
}

}  // namespace

// An unknown name leaves the job's filter as it was; the returned code tells the caller about it.
ResizeFilter cut_set_filter(CutJob& job, const char* name)
{
    ResizeFilter code = filter_code(name);
    if (code != filter_unknown) job.filter = code;
    return code;
}

bool cut_levels(CutJob* jobs, int count, const CutObserver* observers, int observer_count)
{
    // Having nothing to cut counts as success, and jobs[0] may not be touched in that case.
    if (count < 1) return true;
    CutJob& first = jobs[0];
    if (!first.deferred_report) report_start(first);
    for (int i = 0; i < count; ++i)
        if (!check_job(jobs[i])) return false;
    // Checked before the input is opened, because open divides by the input tile sizes.
    if (first.tiled_input && (first.input_tile_width < 1 || first.input_tile_height < 1 || first.input_width < 1 ||
                              first.input_height < 1)) {
        if (!first.quiet) {
            if (first.input_tile_width == first.input_tile_height)
                say(first, "ERROR: tiled input - invalid or bad arguments: imagesize=%dx%d tilesize=%d\n",
                    first.input_width, first.input_height, first.input_tile_width);
            else
                say(first, "ERROR: tiled input - invalid or bad arguments: imagesize=%dx%d tilesize=%dx%d\n",
                    first.input_width, first.input_height, first.input_tile_width, first.input_tile_height);
        }
        return false;
    }
    // A thread count below 1 in the first job means the default; the counts in the other jobs are
    // not used.
    const int threads = first.threads > 0 ? first.threads : image_thread_count();
    InputRows input(first, threads > 2);
    if (!input.open()) return false;
    if (describes(first) && !first.deferred_report) say(first, "%s", input_description(first, input).c_str());
    if (bytes_per_pixel(input.format()) == 0 || input.format() == color_unsupported) {
        if (!first.quiet) say(first, "ERROR: unsupported color format! (only 8bit GRAY,RGB or RGBA)\n");
        return false;
    }

    std::vector<std::unique_ptr<LevelSink>> sinks;
    for (int i = 0; i < count; ++i) {
        sinks.push_back(std::make_unique<LevelSink>(jobs[i], input));
        // Live progress comes from the first level at most, since the levels advance together and
        // their reports would mix.
        sinks.back()->live_hooks = i == 0 && !jobs[0].deferred_report;
    }
    // Prepared ahead of the others because its description needs the output size and format, and
    // is to be printed before their errors.
    if (!sinks[0]->prepare()) return false;
    if (describes(first) && !first.deferred_report) say(first, "%s", sinks[0]->output_description().c_str());
    for (int i = 1; i < count; ++i)
        if (!sinks[size_t(i)]->prepare()) return false;

    std::vector<std::unique_ptr<LevelSink>> parts;
    std::vector<std::unique_ptr<std::atomic<bool>>> error_flags;
    // The split needs prepared sinks, whose column count and resizer decide it. Each original sink
    // stays in use with the first run of columns.
    for (int i = 0; i < count; ++i) split_columns(*sinks[size_t(i)], jobs[i], input, threads, parts, error_flags);
    std::vector<LevelSink*> consumers;
    for (auto& s : sinks) consumers.push_back(s.get());
    for (auto& s : parts) consumers.push_back(s.get());

    // Observers learn size and format before the first row reaches them.
    for (int i = 0; i < observer_count; ++i)
        if (observers[i].begin) observers[i].begin(observers[i].user, input.width(), input.height(), input.format());
    if (!feed_all(input, consumers, observers, observer_count, threads)) return false;
    if (!first.deferred_report && !first.quiet) report_progress(&first.progress, 1, 1);

    // The other levels report as if they had been cut one after the other.
    for (int i = first.deferred_report ? 0 : 1; i < count; ++i) {
        jobs[i].pending_description = input_description(jobs[i], input) + sinks[size_t(i)]->output_description();
        jobs[i].pending_rows = sinks[size_t(i)]->output_height();
        if (!jobs[i].deferred_report) cut_report(jobs[i]);
    }
    return true;
}

// Replays a level's report from the description and row count that cut_levels stored, which must
// therefore have succeeded first. The calls follow the order of a live run: start, description,
// one progress call per row, then 1 of 1.
void cut_report(CutJob& job)
{
    report_start(job);
    if (describes(job)) say(job, "%s", job.pending_description.c_str());
    if (job.quiet || !job.progress.progress) return;
    for (int r = 1; r <= job.pending_rows; ++r) report_progress(&job.progress, r, job.pending_rows);
    report_progress(&job.progress, 1, 1);
}

// With deferred_report set, the caller still has to call cut_report to get the messages and
// progress.
bool cut_image(CutJob& job)
{
    return cut_levels(&job, 1);
}
