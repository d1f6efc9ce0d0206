// Opening a module of our own (a shared library with C entry points) when first needed, so that
// a library the program seldom uses is mapped only by the runs that use it.
#pragma once

#include <dlfcn.h>

#include <string>

namespace backends {

/// Opens the module at `path`, or returns null with "cannot load the <what> <path>: <reason>"
/// in `error`. A module is never closed: the libraries inside keep exit handlers in it until
/// the process ends.
inline void* openModule(const std::string& path, const std::string& what, std::string& error) {
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        error = "cannot load the " + what + " " + path + ": " + (why ? why : "unknown error");
    }
    return module;
}

/// The entry point `name` of an open module as a function pointer of type `Entry`, or null.
template <class Entry>
Entry moduleEntry(void* module, const char* name) {
    return reinterpret_cast<Entry>(::dlsym(module, name));
}

}  // namespace backends
