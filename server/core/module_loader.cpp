// Loads every module of the module directories at start-up.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/registry.h"
#include "velm/velm.h"

namespace velm {
char module_path[272];
}

namespace {

constexpr const char *default_module_dirs = "./modules/formats:./modules";

// Directory entries in byte order, so that the load order does not depend on
// the file system.
bool list_directory(const char *directory, std::vector<std::string> *names)
{
    DIR *dir = opendir(directory);
    if (!dir) return false;
    while (struct dirent *e = readdir(dir)) names->push_back(e->d_name);
    closedir(dir);
    std::sort(names->begin(), names->end());
    return true;
}

void load_one(const char *directory, const std::string &name)
{
    std::string path = std::string(directory) + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        velm_log("load_modules: %s: %s", strerror(errno), path.c_str());
        return;
    }
    // Directories and anything else that is not a plain file (a pipe would
    // block the open) are skipped.
    if (!S_ISREG(st.st_mode)) return;
    void *handle = velm_dlopen(path.c_str());
    if (!handle) {
        velm_log("load_modules: %s", velm_dlerror());
        return;
    }
    size_t dot = name.find('.');
    if (dot == std::string::npos) {
        velm_log("load_modules: suffix not found: %s", name.c_str());
        return;
    }
    std::string init = "init_" + name.substr(0, dot);
    void *fn = velm_dlsym(handle, init.c_str());
    if (!fn) {
        velm_log("load_modules: init_module not found: %s", path.c_str());
        return;
    }
    reinterpret_cast<void (*)(void)>(fn)();
}

} // namespace

extern "C" {

int load_modules(const char *directory)
{
    printf("load_modules(\"%s\")\n", directory);
    snprintf(velm::module_path, sizeof velm::module_path, "%s", directory);
    std::vector<std::string> names;
    if (!list_directory(directory, &names)) {
        velm_log("load_modules: cannot open module directory: %s", directory);
        return -1;
    }
    for (const std::string &name : names)
        if (name[0] != '.') load_one(directory, name);
    return 0;
}

int register_modules(void)
{
    const char *value = getenv("VELM_MODULE_DIR");
    std::string dirs = value ? value : default_module_dirs;
    if (dirs.empty()) return 0;
    size_t start = 0;
    while (true) {
        size_t colon = dirs.find(':', start);
        std::string entry =
            dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (entry.size() < 259 && load_modules(entry.c_str()) < 0) {
            velm_log("failed to load modules from %s\n", entry.c_str());
            return -1;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return 0;
}

} // extern "C"
