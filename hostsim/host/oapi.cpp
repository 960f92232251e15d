// oapi.cpp - the host's global functions for modules: vessels and objects by index
// and name, positions and sizes, time acceleration and random numbers.
#include <cstring>

#include "hostsim/host/internal.h"

using hostsim::Body;
using hostsim::Object;
using hostsim::TheWorld;

DWORD oapiGetVesselCount() { return static_cast<DWORD>(TheWorld().VesselCount()); }

OBJHANDLE oapiGetVesselByIndex(int index) {
    if (index < 0) return nullptr;
    return TheWorld().HandleAt(static_cast<std::size_t>(index));
}

// Names are compared ignoring ASCII case; null when no vessel has the name.
OBJHANDLE oapiGetVesselByName(char* name) {
    if (!name) return nullptr;
    const hostsim::Vessel* v = TheWorld().FindVessel(name);
    return v ? hostsim::HandleOf(*v) : nullptr;
}

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
    return TheWorld().InterfaceOf(hVessel);
}

// At most n - 1 characters and a terminator; nothing is written when n <= 0, and an
// unknown object gives the empty name.
void oapiGetObjectName(OBJHANDLE hObj, char* name, int n) {
    if (!name || n <= 0) return;
    const Object* o = TheWorld().Resolve(hObj);
    std::size_t len = o ? o->name.size() : 0;
    if (len > static_cast<std::size_t>(n - 1)) len = static_cast<std::size_t>(n - 1);
    if (len) std::memcpy(name, o->name.data(), len);
    name[len] = '\0';
}

namespace {

// A module's name is a body's name, case ignored: compared as it is read, without
// measuring it first (the segments look the Sun and the Earth up every frame), the
// characters as they stand first and their case only where they differ.
bool IsNamed(const char* name, const std::string& body) {
    const char* b = body.c_str();
    const std::size_t n = body.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = name[i];
        if (c == '\0' || (c != b[i] && hostsim::text::FoldCase(c) != hostsim::text::FoldCase(b[i]))) return false;
    }
    return name[n] == '\0';
}

}  // namespace

// The Sun and the planets first, then the vessels (case ignored): a vessel named "Sun"
// never takes the Sun's place.
OBJHANDLE oapiGetObjectByName(char* name) {
    if (!name) return nullptr;
    const hostsim::World& w = TheWorld();
    if (IsNamed(name, w.Sun().name)) return hostsim::HandleOf(w.Sun());
    if (IsNamed(name, w.Earth().name)) return hostsim::HandleOf(w.Earth());
    const hostsim::Vessel* v = w.FindVessel(name);
    return v ? hostsim::HandleOf(*v) : nullptr;
}

// An unknown object is at the origin.
void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos) {
    if (!pos) return;
    const Object* o = TheWorld().Resolve(hObj);
    if (!o) *pos = _V(0, 0, 0);
    else if (o->kind == Object::Kind::Vessel) *pos = static_cast<const hostsim::Vessel*>(o)->pos;
    else *pos = static_cast<const Body*>(o)->pos;
}

double oapiGetSize(OBJHANDLE hObj) {
    const Object* o = TheWorld().Resolve(hObj);
    if (!o) return 0.0;
    return o->kind == Object::Kind::Vessel ? static_cast<const hostsim::Vessel*>(o)->size
                                           : static_cast<const Body*>(o)->radius;
}

double oapiGetTimeAcceleration() { return TheWorld().TimeAcceleration(); }

// Inside a vessel's clbkSetClassCaps each draw is also recorded in its definition.
double oapiRand() {
    hostsim::World& w = TheWorld();
    double r = w.Rand();
    if (hostsim::Vessel* defining = hostsim::internal::WorldAccess::DefiningVessel(w))
        hostsim::internal::Record(*defining, "oapiRand", {r});
    else if (w.Tracing())
        w.Trace(nullptr, "oapiRand() -> " + hostsim::FormatNumber(r));
    return r;
}
