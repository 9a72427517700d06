/*
 * Cuts a sampling job into blocks of rows and hands each to the AVX-512 kernel when it is enabled,
 * otherwise to the AVX2 one.
 */
#include "engine/cubeshift/columns_kernels.h"
#include "engine/vector.h"

namespace {

bool use_fives()
{
    return vector_enabled(vector_avx512 | vector_avx512_vbmi);
}

}  // namespace

bool column_sampling_available(const TiledImage* image)
{
    // sample_rows_by_columns takes the AVX2 kernel without asking again, so callers check here
    // first.
    return image->bytes_per_pixel == 4 && (use_fives() || vector_enabled(vector_avx2));
}

void sample_rows_by_columns(const SampleSource& source, int rows, const int32_t* const* xf, const int32_t* const* yf,
                            int n, uint8_t* const* out)
{
    // For example, 70 rows go out as 32, 32 and 6.
    for (int r = 0; r < rows; r += max_column_rows) {
        const int count = std::min(max_column_rows, rows - r);
        if (use_fives())
            sample_columns_fives(source, count, xf + r, yf + r, n, out + r);
        else
            sample_columns_pairs(source, count, xf + r, yf + r, n, out + r);
    }
}
