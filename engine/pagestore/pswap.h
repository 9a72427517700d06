// Swap files of the page store (private to engine/pagestore): one raw block per file.
#pragma once

#include <cstdint>
#include <string>

// Writes the block; any failure is reported to standard error and is fatal.
void pagestore_sys_saveswapdata(const std::string& path, const void* data, int32_t size);
// Reads the block back and deletes the file (also after a short read) unless keep_file; a failure
// is fatal.
void pagestore_sys_loadswapdata(const std::string& path, void* data, int32_t size, bool keep_file = false);
