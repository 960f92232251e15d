// modules.cpp - plug-in loading: a module is the shared object <moduleDir>/<name>.so,
// opened with RTLD_LOCAL so that modules never bind to each other's code, and its
// entry points are found by name.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "hostsim/host/internal.h"

namespace hostsim {

namespace {

// A module name is a plain file name: no folders, nothing that could leave the module folder.
bool PlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::string ModulePath(const World& w, const std::string& name) {
    std::string dir = w.Folders().modules;
    if (dir.empty() || dir[0] != '/') dir = w.Folders().root + "/" + dir;
    return dir + "/" + name + ".so";
}

// The address of an entry point, or null with the loader's message in why.
void* Entry(void* handle, const char* symbol, std::string& why) {
    dlerror();
    void* p = dlsym(handle, symbol);
    if (!p) {
        const char* e = dlerror();
        why = e ? e : "symbol not found";
    }
    return p;
}

// Ends the world while every plug-in is still whole: vessels and displays are
// destroyed through their modules, then the modules are unloaded. Registered after
// each dlopen, so that it runs before the static destructors of any loaded module
// (exit handlers run in reverse order of registration); later calls find nothing left.
void ShutdownAtExit() {
    World& w = TheWorld();
    w.Clear();
    internal::UnloadModules(w);
}

// The module's build date from its ModuleDate entry point (read only, at most 31
// characters), or empty without one.
std::string BuildDate(void* handle) {
    std::string ignored;
    auto date = reinterpret_cast<char* (*)()>(Entry(handle, "ModuleDate", ignored));
    const char* text = date ? date() : nullptr;
    return text ? std::string(text, strnlen(text, 31)) : std::string();
}

// Opens a plug-in once (later calls return the loaded one) and calls its InitModule.
// required names the entry points the caller cannot do without.
const Module& Open(World& w, const std::string& name, std::initializer_list<const char*> required) {
    auto& modules = internal::WorldAccess::Modules(w);
    auto it = modules.find(name);
    const Module* m = it == modules.end() ? nullptr : it->second.get();
    if (!m) {
        if (!PlainName(name)) throw Error("bad module name '" + name + "'");
        std::string path = ModulePath(w, name);
        dlerror();
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* e = dlerror();
            throw Error("unknown module " + name + " (" + (e ? e : path) + ")");
        }
        std::atexit(ShutdownAtExit);
        auto mod = std::make_unique<Module>();
        mod->name = name;
        mod->path = path;
        mod->handle = h;
        std::string ignored;
        mod->ovcInit = reinterpret_cast<VESSEL* (*)(OBJHANDLE, int)>(Entry(h, "ovcInit", ignored));
        mod->ovcExit = reinterpret_cast<void (*)(VESSEL*)>(Entry(h, "ovcExit", ignored));
        mod->initModule = reinterpret_cast<void (*)(HINSTANCE)>(Entry(h, "InitModule", ignored));
        mod->exitModule = reinterpret_cast<void (*)(HINSTANCE)>(Entry(h, "ExitModule", ignored));
        for (const char* sym : required) {
            std::string why;
            if (!Entry(h, sym, why)) {
                dlclose(h);
                throw Error("module " + name + " has no entry point " + sym + " (" + why + ")");
            }
        }
        mod->date = BuildDate(h);
        m = mod.get();
        modules[name] = std::move(mod);
        w.Trace(nullptr, "module " + name + " loaded" + (m->date.empty() ? "" : " (built " + m->date + ")"));
        if (m->initModule) {
            World::CallIn in(w, m->name, "InitModule");
            m->initModule(m->instance());
        }
        return *m;
    }
    for (const char* sym : required) {
        std::string why;
        if (!Entry(m->handle, sym, why))
            throw Error("module " + name + " has no entry point " + sym + " (" + why + ")");
    }
    return *m;
}

}  // namespace

const Module& World::LoadModule(const std::string& name) { return Open(*this, name, {"ovcInit", "ovcExit"}); }

const Module& World::LoadPlugin(const std::string& name) { return Open(*this, name, {"InitModule"}); }

namespace internal {

const Module* LoadClassModule(World& w, const VesselClass& cls) {
    if (cls.module.empty()) return nullptr;
    try {
        return &w.LoadModule(cls.module);
    } catch (const Error& e) {
        throw Error(cls.path + ":" + std::to_string(cls.moduleLine) + ": " + e.what());
    }
}

void UnloadModules(World& w) {
    auto& modules = WorldAccess::Modules(w);
    for (auto& m : modules)
        if (m.second->exitModule) {
            World::CallIn in(w, m.second->name, "ExitModule");
            m.second->exitModule(m.second->instance());
        }
    for (auto& m : modules)
        if (m.second->handle) dlclose(m.second->handle);
    modules.clear();
}

}  // namespace internal
}  // namespace hostsim
