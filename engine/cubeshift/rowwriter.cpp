#include "engine/cubeshift/rowwriter.h"

#include "engine/cubeshift/cubeshift.h"

namespace {

constexpr size_t ring_rows = 32;
// The two threads wake each other a batch of rows at a time: a wake-up for every row costs more than
// coding it when they share two cores with the renderer.
constexpr size_t batch_rows = 8;

}  // namespace

std::unique_ptr<RowWriter> RowWriter::create(const std::string& path, int width, int height, ColorFormat format,
                                             const ImageFileOptions& options)
{
    ImageFile* f = create_image_file(path, kind_by_extension, width, height, format, &options);
    if (!f) return nullptr;
    std::unique_ptr<RowWriter> w(new RowWriter);
    w->file_ = f;
    w->path_ = path;
    w->row_bytes_ = f->row_bytes;
    w->threaded_ = cubeshift_threads() > 1;
    w->ring_.resize(w->threaded_ ? ring_rows : 1);
    for (auto& r : w->ring_) r.resize(w->row_bytes_);
    if (w->threaded_) w->thread_ = std::thread(&RowWriter::write_rows, w.get());
    return w;
}

RowWriter::~RowWriter()
{
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    if (file_) close_image_file(file_);
}

bool RowWriter::finish(std::unique_ptr<RowWriter> w)
{
    if (w->thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(w->mutex_);
            w->closing_ = true;
        }
        w->changed_.notify_all();
        w->thread_.join();
    }
    bool ok = close_image_file(w->file_) && w->ok_;
    w->file_ = nullptr;
    return ok;
}

uint8_t* RowWriter::row()
{
    if (!threaded_) return ring_[0].data();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return filled_ < ring_.size(); });
    return ring_[head_].data();
}

void RowWriter::commit()
{
    if (!threaded_) {
        if (!write_image_line(file_, ring_[0].data())) ok_ = false;
        return;
    }
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        head_ = (head_ + 1) % ring_.size();
        wake = ++filled_ == batch_rows;
    }
    if (wake) changed_.notify_all();
}

void RowWriter::write_rows()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return filled_ >= batch_rows || closing_; });
        if (filled_ == 0) return;
        // Once awake, every row there is gets written.
        while (filled_ > 0) {
            uint8_t* row = ring_[tail_].data();
            lock.unlock();
            bool written = write_image_line(file_, row);
            lock.lock();
            if (!written) ok_ = false;
            tail_ = (tail_ + 1) % ring_.size();
            // The caller waits only on a full ring; it goes on once a batch is free.
            if (filled_-- == ring_.size() - batch_rows + 1) changed_.notify_all();
        }
    }
}
