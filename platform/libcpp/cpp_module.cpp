/*
 * Asks the dynamic loader and the kernel where the process's code lies, and looks a symbol up in
 * one folder's library after another.
 */
#include "libcpp/cpp_module.h"

#include "libcpp/cpp_exception.h"

#include <dlfcn.h>

std::filesystem::path cppFolderOf(const void* address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        cppThrow("No loaded library holds the address");
    return std::filesystem::path(info.dli_fname).parent_path();
}

std::filesystem::path cppExecutableFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

void* cppModuleSymbol(std::span<const std::filesystem::path> folders, const char* fileName,
                      const char* symbol)
{
    std::string reasons;
    for (const std::filesystem::path& folder : folders) {
        // RTLD_NOW makes an unresolved function fail here, while another folder can still be
        // tried, not at its first call.
        if (void* module = dlopen((folder / fileName).c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (void* address = dlsym(module, symbol))
                return address;
        }
        // Reached when either the load or the lookup failed; dlerror tells of the latest failure,
        // so it is read before the next attempt.
        reasons += (reasons.empty() ? "" : "; ") + std::string(dlerror());
    }
    cppThrow(std::string("Can't load ") + fileName + ": " +
             (reasons.empty() ? "no folder to look in" : reasons));
}
