// The six face files of "cube" and the tiler's "cube6": with several threads, faces are rendered and
// coded side by side (the coding of one face is a single thread's work), while the console tells the
// faces one after another as a face-by-face run would, each with every step of its progress line.
#include "engine/cubeshift/outputs.h"

#include "engine/cubeshift/rowwriter.h"
#include "engine/folders.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

const int face_order[6] = {face_up, 0, 1, 2, 3, face_down};

// One face file: set up in order on the calling thread, then rendered and written on any thread.
struct FaceJob {
    int face = 0;
    std::string name;
    std::string stage;
    RenderPlan plan;
    bool bilinear = false;  // the run's switch as it stood when this face's turn came
    std::unique_ptr<RowWriter> out;
    bool created = false;
    bool written = false;
    std::atomic<long long> rows{0};  // rows rendered so far
    std::atomic<bool> done{false};   // written (or failed) and closed
    std::atomic<uint32_t> ticks{0};  // moves on with every row and at the end, for the one who waits
};

void tick(FaceJob& j)
{
    j.ticks.fetch_add(1);
    j.ticks.notify_all();
}

void count_face_row(void* user)
{
    FaceJob& j = *static_cast<FaceJob*>(user);
    j.rows.fetch_add(1);
    tick(j);
}

void count_console_row(void* user)
{
    CubeshiftConsole& c = *static_cast<CubeshiftConsole*>(user);
    console_progress(c, c.done + 1);
}

// Renders the face into its file, counting rows through counter.
void render_face(const ConvertRun& run, FaceJob& j, int size, const RowCounter& counter)
{
    const CubeFace& face = cube_faces[j.face];
    RenderContext ctx = run.render;
    ctx.bilinear = &j.bilinear;
    FaceStream s;
    face_stream_open(s, ctx, j.face, face.rx, face.ry, face.rz, 90, size, size, j.plan, &counter);
    for (int y = 0; y < size; ++y) {
        uint8_t* row = j.out->row();
        if (!face_stream_next(s, row)) std::memset(row, 0, j.out->row_bytes());
        j.out->commit();
    }
    s.farm.reset();  // no helper renders for the face once its file is done
    j.written = complete_output(std::move(j.out));
}

void say_face(const ConvertRun& run, CubeshiftConsole& con, const FaceJob& j)
{
    if (!run.options->tiler)
        console_say(con, "making %s...%*s  %s\n", cube_faces[j.face].name,
                    int(5 - std::strlen(cube_faces[j.face].name)), "", file_name_part(j.name).c_str());
}

}  // namespace

void make_cube_files(ConvertRun& run, int size)
{
    const CubeshiftOptions& o = *run.options;
    CubeshiftConsole& con = *run.console;
    if (!o.tiler) console_say(con, "making cube files... 6x%dx%d\n", size, size);
    FaceJob jobs[6];
    for (int step = 0; step < 6; ++step) {
        FaceJob& j = jobs[step];
        j.face = face_order[step];
        j.name = output_name(o.input, o.output, cube_faces[j.face].suffix, o.output_ext, true);
        if (o.tiler) {
            char stage[64];
            std::snprintf(stage, sizeof stage, "   %d/7 making %s image... ", step + 2, cube_faces[j.face].name);
            j.stage = stage;
        }
        j.plan = plan_oversampling(run.render.geometry.width, size, size, 90, o.fast);
        if (j.plan.switch_to_bilinear) run.bilinear = true;
        j.bilinear = run.bilinear;
    }

    const int at_once = std::min(run.faces_at_once, 6);
    if (at_once <= 1) {
        // Face by face, the progress line live.
        RowCounter counter{count_console_row, &con};
        for (FaceJob& j : jobs) {
            say_face(run, con, j);
            j.out = create_output(run, j.name, size, size);
            if (!j.out) {
                say_not_created(run, j.name);
                continue;
            }
            console_begin_stage(con, j.stage, j.plan.height);
            render_face(run, j, size, counter);
            if (!j.written) say_not_written(run, j.name);
        }
        return;
    }

    for (FaceJob& j : jobs) {
        j.out = create_output(run, j.name, size, size);
        j.created = j.out != nullptr;
    }
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < at_once; ++w)
        workers.emplace_back([&] {
            for (int i; (i = next.fetch_add(1)) < 6;) {
                FaceJob& j = jobs[i];
                if (j.created) {
                    RowCounter counter{count_face_row, &j};
                    render_face(run, j, size, counter);
                }
                j.done.store(true);
                tick(j);
            }
        });
    // The console follows the faces in their order, catching up with rows rendered ahead.
    for (FaceJob& j : jobs) {
        say_face(run, con, j);
        if (!j.created) {
            say_not_created(run, j.name);
            continue;
        }
        console_begin_stage(con, j.stage, j.plan.height);
        long long shown = 0;
        for (;;) {
            const uint32_t seen = j.ticks.load();
            const bool finished = j.done.load();
            for (const long long rows = j.rows.load(); shown < rows;) console_progress(con, ++shown);
            if (finished) break;
            j.ticks.wait(seen);
        }
        if (!j.written) say_not_written(run, j.name);
    }
    for (std::thread& t : workers) t.join();
}
