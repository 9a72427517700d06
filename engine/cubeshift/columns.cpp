#include "engine/cubeshift/columns_kernels.h"

namespace {

bool fives_allowed = true;

bool use_fives()
{
    static const bool vbmi = avx512_available() && __builtin_cpu_supports("avx512vbmi");
    return vbmi && fives_allowed;
}

}  // namespace

void column_sampling_allow_fives(bool allowed)
{
    fives_allowed = allowed;
}

bool column_sampling_available(const TiledImage* image)
{
    return image->bytes_per_pixel == 4 && (use_fives() || avx2_available());
}

void sample_rows_by_columns(const SampleSource& source, int rows, const int32_t* const* xf, const int32_t* const* yf,
                            int n, uint8_t* const* out)
{
    for (int r = 0; r < rows; r += max_column_rows) {
        const int count = std::min(max_column_rows, rows - r);
        if (use_fives())
            sample_columns_fives(source, count, xf + r, yf + r, n, out + r);
        else
            sample_columns_pairs(source, count, xf + r, yf + r, n, out + r);
    }
}
