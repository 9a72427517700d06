/*
 * Keeps two process-wide records under one mutex: the paths already warned about, and the worst
 * damage since it was last taken.
 */
#include "engine/imagefile/imagefile.h"

#include "engine/stdoutprint.h"

#include <mutex>
#include <set>

namespace {

std::mutex mutex;
std::set<std::string> reported;  // a file read several times is reported once
ImageDamage last = damage_none;

}  // namespace

void report_image_damage(const std::string& path, ImageDamage damage)
{
    if (damage == damage_none) return;
    std::lock_guard<std::mutex> lock(mutex);
    // Raised before the duplicate check, so a repeated path prints nothing but still counts for
    // last_image_damage.
    if (damage > last) last = damage;
    if (!reported.insert(path).second) return;
    print_flushed("\nWARNING: damaged image \"%s\" - %s\n", path.c_str(),
                  damage == damage_cut_short ? "data cut short" : "corrupt data");
}

ImageDamage last_image_damage()
{
    std::lock_guard<std::mutex> lock(mutex);
    ImageDamage d = last;
    last = damage_none;
    return d;
}
