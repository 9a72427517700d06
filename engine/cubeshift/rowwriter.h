// One output image written row by row. With two threads a background thread encodes and writes the
// rows while the caller renders the next ones; the caller owns the writer until finish. The background
// thread is the only user of image files and the open-file registry between create and finish.
#pragma once

#include "engine/imagefile/imagefile.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RowWriter {
public:
    // Null when the file cannot be created (unknown extension, refused format, no access).
    static std::unique_ptr<RowWriter> create(const std::string& path, int width, int height, ColorFormat format,
                                             const ImageFileOptions& options);
    // Waits for every row, closes the file and frees the writer. False when any row or the close failed.
    static bool finish(std::unique_ptr<RowWriter> writer);

    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // The buffer of the next row (row_bytes() bytes); valid until commit.
    uint8_t* row();
    // Hands the row filled through row() over to be written.
    void commit();
    size_t row_bytes() const { return row_bytes_; }
    const std::string& path() const { return path_; }

private:
    RowWriter() = default;
    void write_rows();  // the background thread

    ImageFile* file_ = nullptr;
    std::string path_;
    size_t row_bytes_ = 0;
    bool threaded_ = false;
    std::vector<std::vector<uint8_t>> ring_;
    size_t head_ = 0, tail_ = 0, filled_ = 0;  // filled_ rows from tail_ on wait to be written
    bool closing_ = false;
    bool ok_ = true;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};
