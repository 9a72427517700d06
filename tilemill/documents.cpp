#include "tilemill/documents.h"

#include "tilemill/console.h"
#include "tilemill/paths.h"

#include <cstdio>
#include <memory>

namespace {

std::string resolve_template(const std::string& name, const std::string& config_path)
{
    std::string path = is_absolute_path(name) ? name : directory_of(config_path) + name;
    return forward_slashes(path);
}

bool read_text_file(const std::string& path, std::string& out)
{
    out.clear();
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
    return !std::ferror(f.get());
}

}  // namespace

bool load_templates(const TilingSettings& s, const std::string& config_path, Templates& out)
{
    if (s.html) {
        std::string path = resolve_template(s.htmltemplate, config_path);
        if (!read_text_file(path, out.html) || out.html.empty()) {
            say("ERROR: unable to load html template: %s\n\n", path.c_str());
            return false;
        }
    }
    if (s.xml) {
        if (s.xmltemplate.empty()) {
            say("ERROR: no xml template file defined! (xmltemplate setting)\n\n");
            return false;
        }
        std::string path = resolve_template(s.xmltemplate, config_path);
        if (!read_text_file(path, out.xml) || out.xml.empty()) {
            say("ERROR: unable to load xml template: %s\n\n", path.c_str());
            return false;
        }
        auto optional = [&](const std::string& name, std::string& text) {
            if (!name.empty()) read_text_file(resolve_template(name, config_path), text);
        };
        optional(s.xmltemplate_view, out.view);
        optional(s.xmltemplate_hotspot, out.hotspot);
        optional(s.xmltemplate_scene, out.scene);
    }
    return true;
}
