// oapi.cpp - the host's global functions for modules: vessels and objects by index
// and name, positions and sizes, time acceleration and random numbers.
#include <cstring>

#include "hostsim/host/internal.h"

using hostsim::Body;
using hostsim::Object;
using hostsim::TheWorld;

using hostsim::internal::TraceCall;

namespace {

/// How the trace names an object handle: its name, "null", or "unknown" for none alive.
std::string NameOf(OBJHANDLE h) {
    if (!h) return "null";
    const Object* o = TheWorld().Resolve(h);
    return o ? o->name : "unknown";
}

std::string Quoted(const char* text) { return text ? "\"" + hostsim::Bounded(text) + "\"" : "null"; }

}  // namespace

DWORD oapiGetVesselCount() {
    const DWORD n = static_cast<DWORD>(TheWorld().VesselCount());
    TraceCall(nullptr, [=] { return "oapiGetVesselCount() -> " + std::to_string(n); });
    return n;
}

OBJHANDLE oapiGetVesselByIndex(int index) {
    const OBJHANDLE h = index < 0 ? nullptr : TheWorld().HandleAt(static_cast<std::size_t>(index));
    TraceCall(nullptr, [=] { return "oapiGetVesselByIndex(" + std::to_string(index) + ") -> " + NameOf(h); });
    return h;
}

// Names are compared ignoring ASCII case; null when no vessel has the name.
OBJHANDLE oapiGetVesselByName(char* name) {
    const hostsim::Vessel* v = name ? TheWorld().FindVessel(name) : nullptr;
    OBJHANDLE h = v ? hostsim::HandleOf(*v) : nullptr;
    TraceCall(nullptr, [&] { return "oapiGetVesselByName(" + Quoted(name) + ") -> " + NameOf(h); });
    return h;
}

namespace {
/// Traces oapiGetVesselInterface and gives its answer.
[[gnu::noinline, gnu::cold]] VESSEL* TracedVesselInterface(OBJHANDLE hVessel, VESSEL* iface) {
    TheWorld().Trace(nullptr, "oapiGetVesselInterface(" + NameOf(hVessel) + ")" +
                                  (TheWorld().ResolveVessel(hVessel) ? "" : " -> null"));
    return iface;
}
}  // namespace

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
    VESSEL* iface = TheWorld().InterfaceOf(hVessel);
    if (hostsim::internal::Traced()) [[unlikely]]
        return TracedVesselInterface(hVessel, iface);
    return iface;
}

// At most n - 1 characters and a terminator; nothing is written when n <= 0, and an
// unknown object gives the empty name.
void oapiGetObjectName(OBJHANDLE hObj, char* name, int n) {
    TraceCall(nullptr, [&] { return "oapiGetObjectName(" + NameOf(hObj) + " " + std::to_string(n) + ")"; });
    if (!name || n <= 0) return;
    const Object* o = TheWorld().Resolve(hObj);
    std::size_t len = o ? o->name.size() : 0;
    if (len > static_cast<std::size_t>(n - 1)) len = static_cast<std::size_t>(n - 1);
    if (len) std::memcpy(name, o->name.data(), len);
    name[len] = '\0';
}

namespace {

// A module's name (too long to be compared as one word) is a body's name, case ignored:
// compared as it is read, without measuring it first, the characters as they stand first
// and their case only where they differ.
bool IsNamed(const char* name, const std::string& body) {
    const char* b = body.c_str();
    const std::size_t n = body.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = name[i];
        if (c == '\0' || (c != b[i] && hostsim::text::FoldCase(c) != hostsim::text::FoldCase(b[i]))) return false;
    }
    return name[n] == '\0';
}

/// The object a name names, the long way: the bodies' names compared as they are read,
/// then the vessels'.
[[gnu::noinline]] OBJHANDLE FindObject(const char* name) {
    const hostsim::World& w = TheWorld();
    if (!name) return nullptr;
    if (IsNamed(name, w.Sun().name)) return hostsim::HandleOf(w.Sun());
    if (IsNamed(name, w.Earth().name)) return hostsim::HandleOf(w.Earth());
    const hostsim::Vessel* v = w.FindVessel(name);
    return v ? hostsim::HandleOf(*v) : nullptr;
}

/// Traces the answer of oapiGetObjectByName and gives it.
[[gnu::noinline, gnu::cold]] OBJHANDLE TracedObjectByName(const char* name, OBJHANDLE h) {
    TheWorld().Trace(nullptr, "oapiGetObjectByName(" + Quoted(name) + ") -> " + NameOf(h));
    return h;
}

/// The trace line of oapiGetTimeAcceleration.
[[gnu::noinline, gnu::cold]] void TraceTimeAcceleration(double f) {
    TheWorld().Trace(nullptr, "oapiGetTimeAcceleration() -> " + hostsim::FormatNumber(f));
}

}  // namespace

// The Sun and the planets first, then the vessels (case ignored): a vessel named "Sun"
// never takes the Sun's place. A short name is first compared with each body's as one
// word (the segments look the Sun and the Earth up every frame).
OBJHANDLE oapiGetObjectByName(char* name) {
    const hostsim::World& w = TheWorld();
    std::uint64_t key = 0;
    const bool isShort = name && hostsim::text::ShortKeyNoCase(name, key);
    OBJHANDLE h = nullptr;
    if (isShort && key == w.Sun().nameKey) h = hostsim::HandleOf(w.Sun());
    else if (isShort && key == w.Earth().nameKey) h = hostsim::HandleOf(w.Earth());
    else h = FindObject(name);
    if (hostsim::internal::Traced()) [[unlikely]]
        return TracedObjectByName(name, h);
    return h;
}

// An unknown object is at the origin.
void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos) {
    if (!pos) return;
    const Object* o = TheWorld().Resolve(hObj);
    if (!o) *pos = _V(0, 0, 0);
    else if (o->kind == Object::Kind::Vessel) *pos = static_cast<const hostsim::Vessel*>(o)->pos;
    else *pos = static_cast<const Body*>(o)->pos;
    TraceCall(nullptr, [=] {
        return "oapiGetGlobalPos(" + NameOf(hObj) + ") -> " + hostsim::internal::Join({pos->x, pos->y, pos->z});
    });
}

double oapiGetSize(OBJHANDLE hObj) {
    const Object* o = TheWorld().Resolve(hObj);
    const double size = !o ? 0.0
                           : o->kind == Object::Kind::Vessel ? static_cast<const hostsim::Vessel*>(o)->size
                                                             : static_cast<const Body*>(o)->radius;
    TraceCall(nullptr, [&] { return "oapiGetSize(" + NameOf(hObj) + ") -> " + hostsim::FormatNumber(size); });
    return size;
}

double oapiGetTimeAcceleration() {
    const double f = TheWorld().TimeAcceleration();
    if (hostsim::internal::Traced()) [[unlikely]]
        TraceTimeAcceleration(f);
    return f;
}

// Inside a vessel's clbkSetClassCaps each draw is also recorded in its definition.
double oapiRand() {
    hostsim::World& w = TheWorld();
    double r = w.Rand();
    if (hostsim::Vessel* defining = hostsim::internal::WorldAccess::DefiningVessel(w))
        hostsim::internal::Record(*defining, "oapiRand", {r});
    else
        TraceCall(nullptr, [=] { return "oapiRand() -> " + hostsim::FormatNumber(r); });
    return r;
}
