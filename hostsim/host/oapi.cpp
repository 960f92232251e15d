// oapi.cpp - the host's global functions for modules: vessels and objects by index
// and name, positions and sizes, time acceleration and random numbers.
#include <cstring>

#include "hostsim/host/internal.h"

using hostsim::Body;
using hostsim::Object;
using hostsim::TheWorld;

DWORD oapiGetVesselCount() { return static_cast<DWORD>(TheWorld().vessels.size()); }

OBJHANDLE oapiGetVesselByIndex(int index) {
    const auto& list = TheWorld().vessels;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return static_cast<OBJHANDLE>(list[static_cast<std::size_t>(index)].get());
}

// Names are compared ignoring ASCII case; null when no vessel has the name.
OBJHANDLE oapiGetVesselByName(char* name) {
    if (!name) return nullptr;
    return static_cast<OBJHANDLE>(TheWorld().FindVessel(name));
}

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
    hostsim::Vessel* v = TheWorld().ResolveVessel(hVessel);
    return v ? v->iface : nullptr;
}

// At most n - 1 characters and a terminator; nothing is written when n <= 0, and an
// unknown object gives the empty name.
void oapiGetObjectName(OBJHANDLE hObj, char* name, int n) {
    if (!name || n <= 0) return;
    Object* o = TheWorld().Resolve(hObj);
    std::size_t len = o ? o->name.size() : 0;
    if (len > static_cast<std::size_t>(n - 1)) len = static_cast<std::size_t>(n - 1);
    if (len) std::memcpy(name, o->name.data(), len);
    name[len] = '\0';
}

// A vessel by name (case ignored), else the Sun or the Earth.
OBJHANDLE oapiGetObjectByName(char* name) {
    if (!name) return nullptr;
    hostsim::World& w = TheWorld();
    if (hostsim::Vessel* v = w.FindVessel(name)) return static_cast<OBJHANDLE>(v);
    if (hostsim::text::EqualNoCase(name, w.sun.name)) return static_cast<OBJHANDLE>(&w.sun);
    if (hostsim::text::EqualNoCase(name, w.earth.name)) return static_cast<OBJHANDLE>(&w.earth);
    return nullptr;
}

// An unknown object is at the origin.
void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos) {
    if (!pos) return;
    Object* o = TheWorld().Resolve(hObj);
    if (!o) *pos = _V(0, 0, 0);
    else if (o->kind == Object::Kind::Vessel) *pos = static_cast<hostsim::Vessel*>(o)->pos;
    else *pos = static_cast<Body*>(o)->pos;
}

double oapiGetSize(OBJHANDLE hObj) {
    Object* o = TheWorld().Resolve(hObj);
    if (!o) return 0.0;
    return o->kind == Object::Kind::Vessel ? static_cast<hostsim::Vessel*>(o)->size : static_cast<Body*>(o)->radius;
}

double oapiGetTimeAcceleration() { return TheWorld().timeAccel; }

// Inside a vessel's clbkSetClassCaps each draw is also recorded in its definition.
double oapiRand() {
    hostsim::World& w = TheWorld();
    double r = w.Rand();
    if (w.definingVessel) hostsim::internal::Record(*w.definingVessel, "oapiRand", {r});
    else if (w.trace) w.Trace(nullptr, "oapiRand() -> " + hostsim::FormatNumber(r));
    return r;
}
