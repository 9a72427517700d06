#include "engine/cutter/cutter.h"

#include "engine/cutter/tilename.h"
#include "engine/imagefile/imagefile.h"
#include "engine/resize/filters.h"
#include "engine/resize/resizer.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(ImageFile* f) const { close_image_file(f); }
};
using FilePtr = std::unique_ptr<ImageFile, FileCloser>;

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

const char* color_format_name(int format)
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

bool make_parent_folders(const std::string& path)
{
    for (size_t pos = path.find_first_of("/\\", 1); pos != std::string::npos;
         pos = path.find_first_of("/\\", pos + 1)) {
        std::string dir = path.substr(0, pos);
        if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

int bytes_per_pixel(int format)
{
    int channels = 0, bits = 0;
    if (!color_format_layout(ColorFormat(format), channels, bits)) return 0;
    return channels * bits / 8;
}

// The rows of the input, from a single file or assembled from a grid of input tiles.
class InputRows {
public:
    InputRows(const CutJob& job) : job_(job) {}

    // Opens the input (or its first tile) and learns its format. False after reporting.
    bool open()
    {
        if (job_.tiled_input) {
            tile_pattern_first_ =
                expand_tile_name(job_.input_path, job_.first_input_index, job_.first_input_index, false);
            FilePtr first(open_image_file(tile_pattern_first_));
            if (!first) {
                if (!job_.quiet) say("ERROR: unable to open inputimage %s\n", tile_pattern_first_.c_str());
                return false;
            }
            format_ = first->color_format;
            width_ = job_.input_width;
            height_ = job_.input_height;
            columns_ = (width_ + job_.input_tile_width - 1) / job_.input_tile_width;
            rows_ = (height_ + job_.input_tile_height - 1) / job_.input_tile_height;
            return true;
        }
        ImageFileOptions options;
        single_.reset(open_image_file(job_.input_path, &options));
        if (!single_) {
            if (!job_.quiet) {
                say("ERROR: unable to open inputimage %s\n", job_.input_path.c_str());
                std::string error = last_image_error();
                if (!error.empty()) say("       - %s!\n", error.c_str());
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
        if (!job_.tiled_input) {
            read_image_line(single_.get(), row);
            return;
        }
        int tile_row = next_row_ / job_.input_tile_height;
        if (next_row_ % job_.input_tile_height == 0) open_tile_row(tile_row);
        size_t tile_bytes = size_t(job_.input_tile_width) * bytes_per_pixel(format_);
        for (size_t i = 0; i < tiles_.size(); ++i) {
            ImageFile* t = tiles_[i].get();
            size_t offset = i * tile_bytes;
            if (!t || t->color_format != format_ || offset >= row_bytes()) continue;
            scratch_.resize(t->row_bytes);
            if (read_image_line(t, scratch_.data()))
                std::memcpy(row + offset, scratch_.data(), std::min(t->row_bytes, row_bytes() - offset));
        }
        ++next_row_;
        if (next_row_ % job_.input_tile_height == 0 || next_row_ == height_) tiles_.clear();
    }

    size_t row_bytes() const { return size_t(width_) * bytes_per_pixel(format_); }
    int format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

private:
    void open_tile_row(int tile_row)
    {
        tiles_.clear();
        for (int c = 0; c < columns_; ++c) {
            std::string name =
                expand_tile_name(job_.input_path, c + job_.first_input_index, tile_row + job_.first_input_index, false);
            tiles_.emplace_back(open_image_file(name));
            if (!tiles_.back()) say("ERROR: unable to open inputimage %s\n", name.c_str());
        }
    }

    const CutJob& job_;
    FilePtr single_;
    std::vector<FilePtr> tiles_;
    std::vector<uint8_t> scratch_;
    std::string tile_pattern_first_;
    int format_ = 0;
    int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
    int next_row_ = 0;
};

int output_color_format(int input, const CutJob& job, const std::string& first_name)
{
    if (input == color_gray8 || input == color_rgb8) return input;
    int out = input;
    if (job.to_8bit) {
        if (input == color_rgb16) return color_rgb8;
        if (input == color_rgba16) out = color_rgba8;
    }
    std::string lower = first_name;
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    if (lower.find(".jpg") != std::string::npos || lower.find(".jpeg") != std::string::npos) return color_rgb8;
    if (job.no_alpha) {
        if (out == color_rgba8) return color_rgb8;
        if (out == color_rgba16) return color_rgb16;
    }
    return out;
}

// Narrows 16-bit samples to their high bytes and drops alpha, in place, as from -> to requires.
void convert_row(uint8_t* row, int width, int from, int to)
{
    if (from == to) return;
    int in_channels = 0, in_bits = 0, out_channels = 0, out_bits = 0;
    color_format_layout(ColorFormat(from), in_channels, in_bits);
    color_format_layout(ColorFormat(to), out_channels, out_bits);
    const uint16_t* wide = reinterpret_cast<const uint16_t*>(row);
    for (int x = 0; x < width; ++x) {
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

void output_size(const CutJob& job, int in_w, int in_h, int& w, int& h)
{
    w = in_w;
    h = in_h;
    if (!job.resize) return;
    long long ow = job.output_width, oh = job.output_height;
    if (ow < 1 || oh < 1) {
        if (ow == -1)
            ow = 1LL * in_w * oh / in_h;
        else if (oh == -1)
            oh = 1LL * in_h * ow / in_w;
    } else if (job.fit) {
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
    switch (job.jpeg_subsampling) {
        case 444: o.jpeg_sampling_h = 1, o.jpeg_sampling_v = 1; break;
        case 422: o.jpeg_sampling_h = 2, o.jpeg_sampling_v = 1; break;
        case 411: o.jpeg_sampling_h = 4, o.jpeg_sampling_v = 2; break;
        default: o.jpeg_sampling_h = 2, o.jpeg_sampling_v = 2; break;
    }
    return o;
}

double centre_offset(int index, int count)
{
    return count > 1 ? (index - (count - 1) / 2.0) / count : 0.0;
}

}  // namespace

int cut_set_filter(CutJob& job, const char* name)
{
    int code = filter_code(name);
    if (code >= 0) job.filter = code;
    return code;
}

bool cut_image(CutJob& job)
{
    if (job.start_hook) job.start_hook(job.user, 1, 0);
    if (job.start2_hook) job.start2_hook(job.user, 1);
    if (job.tile_height == 0) job.tile_height = job.tile_width;
    if (job.tile_width < 1 || job.tile_height < 1) return false;

    if (job.tiled_input &&
        (job.input_tile_width < 1 || job.input_tile_height < 1 || job.input_width < 1 || job.input_height < 1)) {
        if (!job.quiet) {
            if (job.input_tile_width == job.input_tile_height)
                say("ERROR: tiled input - invalid or bad arguments: imagesize=%dx%d tilesize=%d\n", job.input_width,
                    job.input_height, job.input_tile_width);
            else
                say("ERROR: tiled input - invalid or bad arguments: imagesize=%dx%d tilesize=%dx%d\n", job.input_width,
                    job.input_height, job.input_tile_width, job.input_tile_height);
        }
        return false;
    }
    InputRows input(job);
    if (!input.open()) return false;
    bool describe = !job.quiet && job.display_level == 0;
    if (describe) {
        if (job.tiled_input)
            say("inputtiles:  %s - %dx%d tiles - ", job.input_path.c_str(), input.columns(), input.rows());
        else
            say("inputimage:  %s - %dx%d - ", job.input_path.c_str(), input.width(), input.height());
        say("%s", color_format_name(input.format()));
    }
    if (bytes_per_pixel(input.format()) == 0 || input.format() == color_unsupported) {
        if (!job.quiet) say("ERROR: unsupported color format! (only 8bit GRAY,RGB or RGBA)\n");
        return false;
    }

    ImageFileOptions options = writer_options(job);
    std::string first_name = expand_tile_name(job.output_pattern, job.first_index, job.first_index, false);
    int out_format = output_color_format(input.format(), job, first_name);
    int out_w, out_h;
    output_size(job, input.width(), input.height(), out_w, out_h);
    if (out_w < 1 || out_h < 1) return false;

    ResizerPtr resizer;
    if (job.resize) {
        resizer.reset(resizer_create(out_w, out_h, input.width(), input.height(), out_format, job.filter, job.wrap));
        if (!resizer) {
            if (!job.quiet) say("ERROR: unknown resampling filter %d\n", job.filter);
            return false;
        }
    }

    int columns = (out_w + job.tile_width - 1) / job.tile_width;
    int rows = (out_h + job.tile_height - 1) / job.tile_height;
    if (describe) {
        if (columns * rows == 1)
            say("outputimage: %s - %dx%d - ", job.output_pattern.c_str(), out_w, out_h);
        else
            say("outputtiles: %s - %dx%d (%d) tiles - ", job.output_pattern.c_str(), columns, rows, columns * rows);
        say("%s%s", color_format_name(out_format), columns * rows == 1 ? "making image...\n" : "making tiles...\n");
    }

    size_t out_pixel = size_t(bytes_per_pixel(out_format));
    std::vector<uint8_t> row(std::max(size_t(out_w) * out_pixel, input.row_bytes()));
    std::vector<uint8_t> produced(size_t(out_w) * out_pixel);
    int rows_done = 0;
    int rows_read = 0;
    auto read_converted = [&] {
        if (rows_read++ < input.height()) input.read(row.data());
        convert_row(row.data(), input.width(), input.format(), out_format);
    };
    // The next output row: without resize the converted input row, with resize the resizer's
    // (asked first without input, fed a new input row only when it wants one).
    auto next_output_row = [&]() -> uint8_t* {
        if (!resizer) {
            read_converted();
            return row.data();
        }
        while (!resizer_feed(resizer.get(), nullptr, produced.data()) && rows_read <= input.height()) {
            read_converted();
            if (resizer_feed(resizer.get(), row.data(), produced.data())) break;
        }
        return produced.data();
    };

    std::vector<FilePtr> tiles;
    std::vector<std::string> names;
    for (int r = 0; r < rows; ++r) {
        int band = std::min(job.tile_height, out_h - r * job.tile_height);
        tiles.clear();
        names.clear();
        for (int c = 0; c < columns; ++c) {
            std::string name = expand_tile_name(job.output_pattern, c + job.first_index, r + job.first_index, false);
            if (job.tile_hook) job.tile_hook(job.user, name.c_str(), centre_offset(c, columns), centre_offset(r, rows));
            make_parent_folders(name);
            int width = std::min(job.tile_width, out_w - c * job.tile_width);
            tiles.emplace_back(create_image_file(name, 0, width, band, ColorFormat(out_format), &options));
            names.push_back(name);
            if (!tiles.back()) {
                if (!job.quiet) say("ERROR: unable to create file %s\n", name.c_str());
                return false;
            }
        }
        for (int y = 0; y < band; ++y) {
            uint8_t* line = next_output_row();
            // Each tile takes its slice straight from the row: 8-bit rows are never changed by writers.
            for (int c = 0; c < columns; ++c)
                write_image_line(tiles[size_t(c)].get(), line + size_t(c) * job.tile_width * out_pixel);
            ++rows_done;
            if (!job.quiet && job.row_hook) job.row_hook(job.user, rows_done, out_h);
        }
        for (size_t c = 0; c < tiles.size(); ++c) {
            if (close_image_file(tiles[c].release())) continue;
            if (!job.quiet) say("ERROR: unable to create file %s\n", names[c].c_str());
            return false;
        }
    }
    if (!job.quiet && job.row_hook) job.row_hook(job.user, 1, 1);
    return true;
}
